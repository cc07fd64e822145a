#pragma once

#include "capture_native/host/capture/palette/overlay_palette.h"

#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace tarvelo::host {

// One colour of the palette, named by its member: &OverlayPalette::ink2.
using PaletteRole = QColor OverlayPalette::*;

// Where the overlay's widgets take their colours. Each widget's colouring is kept here with
// the palette in use, applied at once and again at every recolour while the widget lives, so
// a change of appearance repaints a card in place: its text, focus and scrolling stay as
// they are. Main thread.
class OverlayColours {
public:
    explicit OverlayColours(const OverlayPalette& palette);

    const OverlayPalette& palette() const { return _palette; }

    // Colours `widget` by `paint(*widget, palette)` now and at every recolour; a later paint
    // of the same widget replaces this one. Painting must not paint other widgets.
    template <typename Widget, typename Paint> Widget* paint(Widget* widget, Paint paint) {
        paint(*widget, _palette);
        keep(widget, [widget, paint = std::move(paint)](const OverlayPalette& palette) mutable {
            paint(*widget, palette);
        });
        return widget;
    }
    // Paints the text of `label` in `role`, through its palette: under a style sheet that
    // changes, colour the text in the sheet instead.
    void ink(QWidget* label, PaletteRole role);

    // Repaints every widget still alive in `palette`, unless it is the palette in use.
    void recolour(const OverlayPalette& palette);

private:
    void keep(QObject* widget, std::function<void(const OverlayPalette&)> painter);

    OverlayPalette _palette;
    std::vector<std::pair<QPointer<QObject>, std::function<void(const OverlayPalette&)>>> _painters;
};

// Colours as a style sheet reads them.
QString cssColor(const QColor& color);

} // namespace tarvelo::host
