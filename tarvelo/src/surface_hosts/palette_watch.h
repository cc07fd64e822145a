#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QObject>

class QVariantAnimation;

namespace tarvelo {

// Feeds the chrome palette every screen, dialog and menu of the UI module draws with. It
// follows the application palette, which the host sets from the appearance mode. Qt tells
// only the application object of a new application palette, not the widgets inside a window,
// so components take the live palette here and recolour themselves on its changed(). A switch
// between light and dark blends over 200 ms. One per process, created on first use; main
// thread only.
class PaletteWatch : public QObject {
    Q_OBJECT
public:
    // The colours in effect now, part way between the sets while a switch animates; changed()
    // after each step of a switch, and once more when it ends.
    static const app_core::design::LivePalette& live();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaletteWatch();
    void follow();

    app_core::design::LivePalette _live;
    app_core::design::OnboardingPalette _from;
    QVariantAnimation* _blend;
};

} // namespace tarvelo
