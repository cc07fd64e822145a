#pragma once

#include <QColor>

namespace tarvelo::platform {
class Appearance;
}

namespace tarvelo::host {

// The twelve colours the host's floating surfaces (the overlay card, the loading indicator)
// draw with, one fixed set for the light and one for the dark appearance. A value: callers
// resolve afresh each time they style a surface, so a change of appearance shows at the
// next styling.
struct OverlayPalette {
    QColor tint;     // translucent wash over a panel's backdrop
    QColor edge;     // the loading indicator's border
    QColor ink;      // strongest text
    QColor ink2;     // secondary text
    QColor ink3;     // faintest text
    QColor divider;  // faint lines
    QColor rule;     // stronger lines
    QColor saveEdge; // border of the word field's box
    QColor activeFg;
    QColor activeBg; // also the fill of the word field's box
    QColor accent;   // the loading indicator's mark
    QColor alert;    // errors and the required state

    // Built once, on first use from any thread, and kept for the life of the process.
    static const OverlayPalette& light();
    static const OverlayPalette& dark();
    // The dark palette when `appearance` is dark now, else the light one. Main thread.
    static OverlayPalette resolve(const platform::Appearance& appearance);

    bool operator==(const OverlayPalette&) const = default;
};

} // namespace tarvelo::host
