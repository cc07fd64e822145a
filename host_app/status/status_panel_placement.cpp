/*
 * Works in two steps: it picks a preferred corner from the icon or the pointer, then clamps that
 * corner into the available area.
 */
#include "host_app/status/status_panel_placement.h"

#include <algorithm>

namespace tarvelo::host_app {
namespace {
constexpr int kGap = 4;
constexpr int kMargin = 4;
} // namespace

QPoint statusPanelPosition(QSize panelSize, std::optional<QRect> iconGeometry, QRect available,
                           QPoint pointer) {
    const int width = panelSize.width();
    const int height = panelSize.height();
    // Exclusive right and bottom edges, so a 22 px icon at x 1257 ends at 1279.
    const int availableRight = available.x() + available.width();
    const int availableBottom = available.y() + available.height();

    int x = 0;
    int y = 0;
    if (iconGeometry && !iconGeometry->isEmpty()) {
        const QRect& icon = *iconGeometry;
        x = icon.x() + icon.width() - width;
        const bool trayAtBottom = icon.center().y() > available.center().y();
        y = trayAtBottom ? icon.y() - height - kGap : icon.y() + icon.height() + kGap;
    } else {
        // Flips to the other side of the pointer near an edge: with x 1270, width 248 and right
        // edge 1280, 1518 exceeds 1276, so x becomes 1022.
        x = pointer.x() + width > availableRight - kMargin ? pointer.x() - width : pointer.x();
        y = pointer.y() + height > availableBottom - kMargin ? pointer.y() - height : pointer.y();
    }
    x = std::max(x, available.x() + kMargin);
    x = std::min(x, availableRight - width - kMargin);
    // The last clamp wins when the panel doesn't fit, so here the top margin must come second:
    // height 300 in 200 gives -104, then 4.
    y = std::min(y, availableBottom - height - kMargin);
    y = std::max(y, available.y() + kMargin);
    return {x, y};
}

} // namespace tarvelo::host_app
