/*
 * Builds easing curves and the two transition presets; the root preset relies on the struct's
 * defaults for its zero durations.
 */
#include "tarvelo/src/shell/surface_transitions.h"

#include <QPointF>

namespace tarvelo {

QEasingCurve cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The start point (0, 0) is implicit, and ending at (1, 1) makes the eased value finish at 1.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

SurfaceTransition rootSurfaceRoute() {
    return SurfaceTransition{};
}

SurfaceTransition nestedSurfaceRoute() {
    return SurfaceTransition{
        .enter = std::chrono::milliseconds(220),
        .leave = std::chrono::milliseconds(260),
        .enterCurve = cubicBezier(0.215, 0.61, 0.355, 1.0),
        .leaveCurve = cubicBezier(0.55, 0.055, 0.675, 0.19),
        .slides = true,
    };
}

} // namespace tarvelo
