#pragma once

#include "capture_native/protocol/capture_lifecycle_event.h"
#include "tarvelo_api/src/metric_event.h"

#include <optional>

namespace tarvelo::metrics {

// The event a lifecycle report makes on its own, recorded at `now`: "capture_presented",
// "capture_abandoned", "capture_empty" or "capture_failed". None for "completed" (which
// waits for the drain, see completedMetadata), for any other phase and for a report that
// lacks a value its event needs.
std::optional<api::MetricEvent>
lifecycleEvent(const capture_native::protocol::CaptureLifecycleEvent& report, qint64 now);

// The metadata of "capture_completed" from a "completed" report: its timings, source and
// flags, in the backend's order. None when the report is of another phase or lacks one of
// them or its client row id.
std::optional<api::Json>
completedMetadata(const capture_native::protocol::CaptureLifecycleEvent& report);

} // namespace tarvelo::metrics
