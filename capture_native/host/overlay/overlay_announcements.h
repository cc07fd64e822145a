#pragma once

#include "capture_native/host/overlay/overlay_explanation.h"

#include <QString>

namespace tarvelo::host {

// What the card speaks when a slot changes; empty for states that say nothing.
QString explanationAnnouncement(const ExplanationSlotState& state);
QString contextPreviewAnnouncement(const ContextPreviewSlot& slot);

} // namespace tarvelo::host
