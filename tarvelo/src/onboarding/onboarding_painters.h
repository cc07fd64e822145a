#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace tarvelo::onboarding {

// The illustrations' pointer: an arrow `size` wide whose tip rests on `tip`, drawn over its
// own small shadow and scaled about the tip by `scale`.
void paintCursorArrow(QPainter& painter, const QPointF& tip, qreal size, const QColor& color,
                      qreal scale = 1);

// `color` with its opacity set to `alpha`.
inline QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// `top` laid over an opaque `bottom`: the opaque colour the eye sees.
inline QColor over(const QColor& top, const QColor& bottom) {
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a), 1);
}

// A shield with a tick in olive, filling `box` (drawn on a 16 × 18 grid).
void paintShieldTick(QPainter& painter, const QRectF& box);

} // namespace tarvelo::onboarding
