#pragma once

#include "capture_native/host/overlay/overlay_explanation.h"
#include "capture_native/protocol/explanation_update.h"

#include <optional>

namespace tarvelo::host {

// The overlay's explanation values put together from what "updateExplanation" carried.

// Blank senses, readings left without senses and empty origin steps are dropped, texts
// trimmed; none when no reading is left.
std::optional<OverlayExplanation> makeOverlayExplanation(const QString& summary,
                                                         const std::optional<OverlayOrigin>& origin,
                                                         const QList<OverlayReading>& readings);
// The state a "ready" update asks for: the explanation of its readings, else the single
// sense of its `meaning`, else failed.
ExplanationSlotState readyExplanationState(const capture_native::protocol::Explanation& sent);

} // namespace tarvelo::host
