#include "tarvelo_app_core/src/design/flip_geometry.h"

#include <QEasingCurve>
#include <QtMath>

namespace tarvelo::app_core::design {
namespace {

// How strongly the nearer edge grows: the perspective entry of the 4 × 4 transform.
constexpr qreal kPerspective = 0.0012;

const QEasingCurve& easeInOut() {
    static const QEasingCurve curve = [] {
        QEasingCurve bezier(QEasingCurve::BezierSpline);
        bezier.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return bezier;
    }();
    return curve;
}

} // namespace

qreal flipAngle(qreal animationValue) {
    return easeInOut().valueForProgress(qBound(0.0, animationValue, 1.0)) * M_PI;
}

bool flipShowsBack(qreal angle) {
    return angle > M_PI / 2;
}

QTransform flipFaceTransform(qreal angle, const QSizeF& size) {
    const qreal cx = size.width() / 2;
    const qreal cy = size.height() / 2;
    // Rotating a point (x, y, 0) about Y gives (x cos a, y, −x sin a); the perspective entry
    // then divides by w = 1 − 0.0012 · x sin a.
    const QTransform rotation(qCos(angle), 0, -kPerspective * qSin(angle), 0, 1, 0, 0, 0, 1);
    QTransform face;
    if (flipShowsBack(angle))
        face = QTransform::fromScale(-1, 1);
    // Qt applies the left factor first.
    return QTransform::fromTranslate(-cx, -cy) * face * rotation *
           QTransform::fromTranslate(cx, cy);
}

} // namespace tarvelo::app_core::design
