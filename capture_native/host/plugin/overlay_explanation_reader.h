#pragma once

#include "capture_native/host/overlay/overlay_explanation.h"

#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tarvelo::host {

// The overlay's explanation values built from the maps of "updateExplanation". Missing or
// mistyped entries read as empty; nothing fails.

OverlayReading parseOverlayReading(const QVariantMap& reading);
OverlayOrigin parseOverlayOrigin(const QVariantMap& origin);
// A {title, text} map, or a string "title — text" (or with an en dash); a string without a
// usable separator is all text.
OverlayEvolutionStep parseEvolutionStep(const QVariant& element);
// Blank senses, readings left without senses and empty origin steps are dropped, texts
// trimmed; none when no reading is left.
std::optional<OverlayExplanation> makeOverlayExplanation(const QString& summary,
                                                         const std::optional<OverlayOrigin>& origin,
                                                         const QList<OverlayReading>& readings);
// The state a "ready" map asks for: the explanation of its readings, else the single sense
// of its `meaning`, else failed.
ExplanationSlotState readyExplanationState(const QVariantMap& arguments);

} // namespace tarvelo::host
