/*
 * Draws small line icons from strokes in fixed grid coordinates. `paintPageIcon` sets up the
 * transform and pen that the shape helpers rely on, then picks the helper; the helpers set no
 * colour or width of their own. `pageIconPixmap` uses the same path to render an icon into an
 * image.
 */
#include "tarvelo/src/word_book/page_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvelo::word_book {
namespace {

// Every icon is drawn on a 16-unit grid, then scaled into its box.
constexpr qreal kGrid = 16;

void pencil(QPainter& p) {
    QPainterPath body;
    body.moveTo(3, 13);
    body.lineTo(3.6, 10.4);
    body.lineTo(10.8, 3.2);
    body.lineTo(12.8, 5.2);
    body.lineTo(5.6, 12.4);
    body.closeSubpath();
    p.drawPath(body);
    p.drawLine(QPointF(9.4, 4.6), QPointF(11.4, 6.6));
}

// The can with its lid; `ribbed` adds the two lines inside.
void can(QPainter& p, bool ribbed) {
    p.drawLine(QPointF(2.5, 4.5), QPointF(13.5, 4.5));
    QPainterPath handle;
    handle.moveTo(6.5, 4.5);
    handle.lineTo(6.5, 2.5);
    handle.lineTo(9.5, 2.5);
    handle.lineTo(9.5, 4.5);
    p.drawPath(handle);
    QPainterPath body;
    body.moveTo(4, 4.5);
    body.lineTo(4.8, 13.5);
    body.lineTo(11.2, 13.5);
    body.lineTo(12, 4.5);
    p.drawPath(body);
    if (ribbed) {
        p.drawLine(QPointF(6.8, 7), QPointF(6.8, 11));
        p.drawLine(QPointF(9.2, 7), QPointF(9.2, 11));
    }
}

void wifiOff(QPainter& p) {
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock, so this
    // runs from 40° to 140°, evenly about the top. Both arcs share the centre (8, 10.5): 1.5 + 13
    // / 2 and 4 + 8 / 2 are both 8 across.
    p.drawArc(QRectF(1.5, 4, 13, 13), 40 * 16, 100 * 16);
    p.drawArc(QRectF(4, 6.5, 8, 8), 40 * 16, 100 * 16);
    // With the round cap set by `paintPageIcon`, a point comes out as a dot as wide as the pen.
    p.drawPoint(QPointF(8, 12.5));
    p.drawLine(QPointF(2.5, 2.5), QPointF(13.5, 13.5));
}

void error(QPainter& p) {
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawLine(QPointF(8, 5), QPointF(8, 8.8));
    p.drawPoint(QPointF(8, 11));
}

// The can with an arrow rising out of it.
void restore(QPainter& p) {
    // Drawn without ribs, because the arrow takes up the same space inside the can.
    can(p, false);
    QPainterPath arrow;
    arrow.moveTo(6.2, 8.6);
    arrow.lineTo(8, 6.8);
    arrow.lineTo(9.8, 8.6);
    p.drawPath(arrow);
    p.drawLine(QPointF(8, 6.8), QPointF(8, 11.6));
}

} // namespace

void paintPageIcon(QPainter& painter, PageIcon icon, const QRectF& box, const QColor& color) {
    // The saved state gives callers back their own transform, pen and brush, so they can go on
    // drawing in their coordinates.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // Scaling follows the move, so the box's corner stays in the caller's units. The pen scales
    // too: 1.4 units are 1.4 px in a 16 px box and 2.8 px in a 32 px one.
    painter.scale(box.width() / kGrid, box.height() / kGrid);
    QPen pen(color, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case PageIcon::pencil:
        pencil(painter);
        break;
    case PageIcon::trash:
        can(painter, true);
        break;
    case PageIcon::wifiOff:
        wifiOff(painter);
        break;
    case PageIcon::error:
        error(painter);
        break;
    case PageIcon::restore:
        restore(painter);
        break;
    }
    painter.restore();
}

// `size` is in logical pixels: 16 at a ratio of 1.5 allocates 24 by 24 real ones. Once the ratio
// is set on the pixmap, the painter works in logical units again, so the box is still 16 wide.
QPixmap pageIconPixmap(PageIcon icon, const QColor& color, int size, qreal ratio) {
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintPageIcon(painter, icon, QRectF(0, 0, size, size), color);
    return pixmap;
}

} // namespace tarvelo::word_book
