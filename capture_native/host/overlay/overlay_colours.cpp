/*
 * Keeps one painter for each coloured widget and runs them again when the palette changes. The
 * header's paint() colours the widget at once and then hands its painter to keep(), so keep() only
 * stores it.
 */
#include "capture_native/host/overlay/overlay_colours.h"

#include <QWidget>
#include <algorithm>

namespace tarvelo::host {

OverlayColours::OverlayColours(const OverlayPalette& palette)
    : _palette(palette) {}

void OverlayColours::keep(QObject* widget, std::function<void(const OverlayPalette&)> painter) {
    // Rows are rebuilt at every render: the painters of the widgets gone go with them.
    std::erase_if(_painters, [](const auto& entry) { return entry.first.isNull(); });
    // An existing entry is overwritten in place; a second one would let the older colouring run at
    // each recolour as well.
    const auto same =
        std::ranges::find(_painters, widget, [](const auto& entry) { return entry.first.data(); });
    if (same != _painters.end())
        same->second = std::move(painter);
    else
        _painters.emplace_back(widget, std::move(painter));
}

void OverlayColours::ink(QWidget* label, PaletteRole role) {
    // Labels draw with WindowText and text-entry widgets with Text, so both roles are set.
    paint(label, [role](QWidget& target, const OverlayPalette& palette) {
        QPalette colours = target.palette();
        colours.setColor(QPalette::WindowText, palette.*role);
        colours.setColor(QPalette::Text, palette.*role);
        target.setPalette(colours);
    });
}

void OverlayColours::recolour(const OverlayPalette& palette) {
    if (palette == _palette)
        return;
    _palette = palette;
    // A painter that called paint() would reach keep() and change this vector during the loop,
    // invalidating its iterators.
    for (const auto& [widget, painter] : _painters)
        if (widget)
            painter(_palette);
}

// The alpha is written as a fraction: red with alpha 128 becomes "rgba(255, 0, 0, 0.502)".
QString cssColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(rgb.red())
        .arg(rgb.green())
        .arg(rgb.blue())
        .arg(rgb.alphaF(), 0, 'f', 3);
}

} // namespace tarvelo::host
