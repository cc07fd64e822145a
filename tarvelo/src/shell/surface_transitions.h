#pragma once

#include <QEasingCurve>
#include <chrono>

namespace tarvelo {

// How a route's page enters and leaves: root surfaces replace the view at once, nested
// pages slide in from one full width to the right.
struct SurfaceTransition {
    std::chrono::milliseconds enter{0};
    std::chrono::milliseconds leave{0};
    QEasingCurve enterCurve;
    QEasingCurve leaveCurve;
    bool slides = false;
};

// The cubic Bézier easing through (0, 0), (x1, y1), (x2, y2), (1, 1).
QEasingCurve cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2);

// 0 ms in and out, no movement.
SurfaceTransition rootSurfaceRoute();
// 220 ms in (ease-out cubic), 260 ms out (ease-in cubic), sliding horizontally.
SurfaceTransition nestedSurfaceRoute();

} // namespace tarvelo
