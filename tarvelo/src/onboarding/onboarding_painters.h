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

// A shield with a tick in olive, filling `box` (drawn on a 16 × 18 grid).
void paintShieldTick(QPainter& painter, const QRectF& box);

} // namespace tarvelo::onboarding
