#pragma once

#include "tarvelo_app_core/src/design/palette.h"

#include <QObject>

class QVariantAnimation;

namespace tarvelo {

// The chrome palette every screen, dialog and menu of the UI module draws with. It follows
// the application palette, which the host sets from the appearance mode. Qt tells only the
// application object of a new application palette, not the widgets inside a window, so
// screens take their colours here and re-colour on changed(). A switch between light and
// dark blends over 200 ms. One per process, created on first use; main thread only.
class PaletteWatch : public QObject {
    Q_OBJECT
public:
    static PaletteWatch& instance();

    // The colours in effect now: part way between the sets while a switch animates.
    const app_core::design::OnboardingPalette& palette() const { return _palette; }

Q_SIGNALS:
    // After each step of a switch, and once more when it ends.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaletteWatch();
    void follow();

    app_core::design::OnboardingPalette _palette;
    app_core::design::OnboardingPalette _from;
    QVariantAnimation* _blend;
};

} // namespace tarvelo
