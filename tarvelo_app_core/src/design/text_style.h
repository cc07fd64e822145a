#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <optional>

namespace tarvelo::app_core::design {

// A font, its colour and its line height as a multiple of the font size.
struct TextStyle {
    QFont font;
    QColor color;
    qreal lineHeight = 1.0;

    // The height one line of this style takes in a layout.
    qreal lineBoxHeight() const { return font.pixelSize() * lineHeight; }
    QFontMetricsF metrics() const { return QFontMetricsF(font); }
};

} // namespace tarvelo::app_core::design
