#pragma once

#include <QColor>

namespace tarvelo::host_app {

// The drop-down panel's colours, each named by its use; a light and a dark set in warm,
// brownish tones.
struct StatusMenuPalette {
    QColor ink;       // row titles, key-cap text
    QColor ink2;      // the header's title
    QColor ink3;      // the header's hint
    QColor line;      // separator lines
    QColor card;      // key-cap fill
    QColor edge;      // key-cap border, drawn at 55 % opacity
    QColor primary;   // fill of the row under the pointer
    QColor primaryFg; // title of the row under the pointer
    QColor border;    // the panel's 1-pixel border
    QColor tint;      // the panel's wash

    static const StatusMenuPalette& light();
    static const StatusMenuPalette& dark();
    static const StatusMenuPalette& resolve(bool darkAppearance) {
        return darkAppearance ? dark() : light();
    }
};

} // namespace tarvelo::host_app
