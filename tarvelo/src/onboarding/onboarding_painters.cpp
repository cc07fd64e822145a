/*
 * Draws two small vector illustrations, a pointer with a shadow and a ticked shield, straight onto
 * the caller's painter. Each is laid out on a small design grid that is mapped to the requested
 * size, and each restores the painter's pen, brush and hints before returning.
 */
#include "tarvelo/src/onboarding/onboarding_painters.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tarvelo::onboarding {
namespace {

const QColor kOlive = QColor::fromRgba(0xFF5A6A48);

} // namespace

void paintCursorArrow(QPainter& painter, const QPointF& tip, qreal size, const QColor& color,
                      qreal scale) {
    const qreal unit = size / 16 * scale;
    const QPolygonF grid{{1, 1}, {6.5, 14}, {8.4, 8.8}, {13.6, 7}};
    QPolygonF arrow;
    // The grid's tip sits at (1, 1); subtracting it before scaling pins that corner to `tip` at
    // any scale. With size 32 and scale 1 a unit is 2, so (6.5, 14) lands at tip + (11, 26).
    for (const QPointF& point : grid)
        arrow << tip + (point - QPointF(1, 1)) * unit;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawPolygon(arrow.translated(0, 1.5 * scale));
    painter.setBrush(color);
    painter.drawPolygon(arrow);
    painter.restore();
}

void paintShieldTick(QPainter& painter, const QRectF& box) {
    // The axes scale separately, so a box of other proportions stretches the shield: 20 × 23 gives
    // 1.25 across and about 1.28 down. The pen width does not scale with the box.
    const qreal sx = box.width() / 16;
    const qreal sy = box.height() / 18;
    const auto at = [&](qreal x, qreal y) { return box.topLeft() + QPointF(x * sx, y * sy); };
    QPainterPath shield;
    shield.moveTo(at(8, 1.4));
    shield.lineTo(at(14, 3.6));
    shield.lineTo(at(14, 8.2));
    shield.cubicTo(at(14, 12.4), at(11.2, 15.4), at(8, 16.8));
    shield.cubicTo(at(4.8, 15.4), at(2, 12.4), at(2, 8.2));
    shield.lineTo(at(2, 3.6));
    shield.closeSubpath();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = kOlive;
    fill.setAlphaF(0.10);
    painter.fillPath(shield, fill);
    const QPen pen(kOlive, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(shield, pen);
    QPainterPath tick;
    tick.moveTo(at(5.4, 8.6));
    tick.lineTo(at(7.2, 10.4));
    tick.lineTo(at(10.8, 6.6));
    painter.strokePath(tick, pen);
    painter.restore();
}

} // namespace tarvelo::onboarding
