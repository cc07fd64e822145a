/*
 * Builds the mark's arcs as Qt paths, fits them into a view and times their pulse. A table of
 * elliptical arcs in path-data form becomes painter paths in markArcs(), which fitMark() scales
 * and centres for a given size. The pulse is separate arithmetic on elapsed seconds and keeps no
 * state, so the same time gives the same opacity.
 */
#include "capture_native/host/capture/loading_indicator/capture_loading_mark.h"

#include <QEasingCurve>
#include <QTransform>
#include <cmath>
#include <numbers>

namespace tarvelo::host {
namespace {

struct ArcShape {
    QPointF start;
    double rx;
    double ry;
    QPointF endFromStart;
    QPointF offset;
};

// Each arc ends straight above its start. Half of each chord stays below `ry` (2 of 2.3, 3.7 of
// 4.1, 4.7 of 5), so none of these radii gets scaled up.
constexpr std::array<ArcShape, kMarkArcCount> kArcs{{
    {{10.5, 13.0}, 2.3, 2.3, {0, -4.0}, {-2.2, 3.0}},
    {{15.5, 14.7}, 5.0, 4.1, {0, -7.4}, {-1.7, 3.0}},
    {{21.0, 15.7}, 6.5, 5.0, {0, -9.4}, {-0.8, 3.0}},
}};

constexpr double kPulseHalfPeriod = 0.7;
constexpr double kPulseStagger = 0.23;
constexpr double kInset = 4.0;

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// The path-data arc from the path's current point to `to` with radii (rx, ry), no axis
// rotation, the small arc, sweeping in the direction of growing angle: its centre found as
// path data prescribes, radii too small for the chord scaled up to reach.
void addSmallSweepArc(QPainterPath& path, QPointF to, double rx, double ry) {
    const QPointF from = path.currentPosition();
    if (from == to)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return;
    }
    // Half the chord, seen from its midpoint: (x1, y1) points to the start and (-x1, -y1) to the
    // end.
    const double x1 = (from.x() - to.x()) / 2;
    const double y1 = (from.y() - to.y()) / 2;
    const double excess = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (excess > 1) {
        rx *= std::sqrt(excess);
        ry *= std::sqrt(excess);
    }
    // For the first arc x1 = 0 and y1 = 2, so the root below is sqrt(6.82 / 21.16) = 0.568 and the
    // centre lies 1.136 right of the chord. Radii just scaled up leave a numerator of zero, which
    // rounding can push below it; hence the max().
    const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // The small arc sweeping forward takes the centre on the positive side.
    const double coefficient = std::sqrt(std::max(0.0, numerator / denominator));
    const double cx1 = coefficient * rx * y1 / ry;
    const double cy1 = -coefficient * ry * x1 / rx;
    const QPointF centre(cx1 + (from.x() + to.x()) / 2, cy1 + (from.y() + to.y()) / 2);
    const double startAngle = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    const double endAngle = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
    double sweep = endAngle - startAngle;
    // atan2 wraps at 180 degrees: the first arc goes from 119.6 to -119.6, a difference of -239.2
    // that becomes a forward sweep of 120.8.
    if (sweep < 0)
        sweep += 2 * std::numbers::pi;
    // QPainterPath counts angles the other way round (y grows downward here).
    path.arcTo(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), -degrees(startAngle),
               -degrees(sweep));
}

const QEasingCurve& easeInOut() {
    static const QEasingCurve curve = [] {
        QEasingCurve bezier(QEasingCurve::BezierSpline);
        bezier.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return bezier;
    }();
    return curve;
}

} // namespace

std::array<QPainterPath, kMarkArcCount> markArcs() {
    std::array<QPainterPath, kMarkArcCount> arcs;
    for (int i = 0; i < kMarkArcCount; ++i) {
        const ArcShape& arc = kArcs[size_t(i)];
        QPainterPath path(arc.start);
        addSmallSweepArc(path, arc.start + arc.endFromStart, arc.rx, arc.ry);
        // p -> 1.25 (p + offset) - (3.08, 3.5)
        const QTransform place(1.25, 0, 0, 1.25, 1.25 * arc.offset.x() - 3.08,
                               1.25 * arc.offset.y() - 3.5);
        arcs[size_t(i)] = place.map(path);
    }
    return arcs;
}

std::optional<FittedMark> fitMark(QSizeF bounds) {
    if (bounds.width() <= 2 || bounds.height() <= 2)
        return std::nullopt;
    const auto arcs = markArcs();
    QRectF united;
    for (const QPainterPath& arc : arcs)
        united = united.isNull() ? arc.boundingRect() : united.united(arc.boundingRect());
    if (united.width() <= 0 || united.height() <= 0)
        return std::nullopt;
    const double w = bounds.width();
    const double h = bounds.height();
    // One factor for both axes keeps the shape. A 44 x 32 view leaves 36 x 24 free; the height
    // decides, 24 / 11.75 = 2.04.
    const double s =
        std::min((w - 2 * kInset) / united.width(), (h - 2 * kInset) / united.height());
    const QTransform fit(s, 0, 0, s, (w - s * united.width()) / 2 - s * united.left(),
                         (h - s * united.height()) / 2 - s * united.top());
    FittedMark fitted;
    for (int i = 0; i < kMarkArcCount; ++i)
        fitted.arcs[size_t(i)] = fit.map(arcs[size_t(i)]);
    fitted.lineWidth = 2 * s;
    return fitted;
}

double pulseOpacity(int arc, double seconds) {
    const double local = seconds - kPulseStagger * arc;
    if (local < 0)
        return kRestingOpacity;
    // At phase 1.05 the arc is on its way back: progress is 2 - 1.5 = 0.5, which the symmetric
    // curve leaves at 0.5, giving 0.28 + 0.72 * 0.5 = 0.64.
    const double phase = std::fmod(local, 2 * kPulseHalfPeriod);
    const double progress =
        phase <= kPulseHalfPeriod ? phase / kPulseHalfPeriod : 2 - phase / kPulseHalfPeriod;
    return kRestingOpacity + (1.0 - kRestingOpacity) * easeInOut().valueForProgress(progress);
}

} // namespace tarvelo::host
