/*
 * Computes frames and heights as plain arithmetic, without touching a widget. The nesting of the
 * min and max calls decides which limit wins when two conflict.
 */
#include "capture_native/host/overlay/overlay_geometry.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::host {

QRectF overlayPanelFrame(double fittingHeight, std::optional<QRectF> visibleFrame) {
    const QRectF visible = visibleFrame.value_or(QRectF(0, 0, 1440, 900));
    const double height = std::min(visible.height(), std::max(kOverlayMinHeight, fittingHeight));
    const double x = visible.center().x() - kOverlayWidth / 2;
    // With the default 1440 x 900 area and a fitting height of 300, top is 450 - 150 - 72 = 228
    // and x is 720 - 230 = 490.
    double top = visible.center().y() - height / 2 - 0.08 * visible.height();
    if (top < visible.top())
        top = visible.top();
    if (top + height > visible.bottom())
        top = visible.bottom() - height;
    return QRectF(x, top, kOverlayWidth, height);
}

QRectF resizedPanelFrame(const QRectF& current, double fittingHeight,
                         std::optional<QRectF> visible) {
    double height = std::max(kOverlayMinHeight, fittingHeight);
    if (visible)
        height = std::min(visible->height(), height);
    double top = current.top();
    if (visible) {
        // The height is already capped to the free area, so moving up from the bottom edge cannot
        // pass the top: a card 300 high at 700 in an area ending at 900 moves to 600.
        if (top + height > visible->bottom())
            top = visible->bottom() - height;
        if (top < visible->top())
            top = visible->top();
    }
    return QRectF(current.left(), top, kOverlayWidth, height);
}

QRectF pillFrame(const QRectF& selection, QSizeF pill, const QRectF& content) {
    const double x =
        std::max(content.left() + 4, std::min(selection.center().x() - pill.width() / 2,
                                              content.right() - pill.width() - 4));
    const double y = std::max(
        content.top() + 4, std::min(selection.bottom() + 4, content.bottom() - pill.height() - 4));
    return QRectF(QPointF(x, y), pill);
}

double fittedContextHeight(double usedTextHeight, double lineHeight, double insetHeight) {
    const double insets = 2 * insetHeight;
    const double used = std::ceil(usedTextHeight) + insets;
    const double lowest = std::ceil(2 * lineHeight) + insets;
    const double highest = std::ceil(3 * lineHeight) + insets;
    return std::min(highest, std::max(used, lowest));
}

} // namespace tarvelo::host
