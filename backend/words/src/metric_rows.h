#pragma once

#include "backend/storage/src/database.h"
#include "tarvelo_api/src/metric_event.h"

#include <optional>
#include <string>

namespace tarvelo::backend::words {

// Usage metrics are kept within bounds: at most kMaxEventsPerBatch events of one batch, each
// with metadata of at most kMaxMetadataBytes as JSON, and the kMaxStoredEvents newest events
// in all; the rest is dropped and counted.
inline constexpr std::size_t kMaxEventsPerBatch = 200;
inline constexpr std::size_t kMaxMetadataBytes = 4096;
inline constexpr std::int64_t kMaxStoredEvents = 100000;

// Stores a batch; `accountId` is none for a batch sent signed out.
api::MetricIngestResult storeMetrics(storage::Database& database,
                                     const std::optional<std::string>& accountId,
                                     const api::MetricBatch& batch, std::int64_t now);

} // namespace tarvelo::backend::words
