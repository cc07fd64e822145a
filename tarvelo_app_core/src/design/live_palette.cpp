/*
 * Holds the current palette and passes each newly set one to its followers through changed().
 */
#include "tarvelo_app_core/src/design/live_palette.h"

namespace tarvelo::app_core::design {

LivePalette::LivePalette(const OnboardingPalette& palette, QObject* parent)
    : QObject(parent)
    , _palette(palette) {}

void LivePalette::setPalette(const OnboardingPalette& palette) {
    _palette = palette;
    Q_EMIT changed();
}

// Does not call `recolour` at once, so a component first copies palette() itself. The palette is
// read when the signal fires.
void LivePalette::follow(QObject* receiver,
                         std::function<void(const OnboardingPalette&)> recolour) const {
    connect(this, &LivePalette::changed, receiver,
            [this, recolour = std::move(recolour)] { recolour(_palette); });
}

} // namespace tarvelo::app_core::design
