/*
 * Computes the tray icon as plain geometry and paints it on request. Each arc is flattened into
 * points in its own coordinates, then arcToImage() maps the points into the 24 x 18 image.
 * renderStatusIcon() scales that result to the pixel size asked for, so the shape is defined in
 * one place for all sizes.
 */
#include "host_app/status/status_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvelo::host_app {
namespace {

struct ArcSpec {
    QPointF start;
    QPointF end;
    qreal rx;
    qreal ry;
};

// Each arc starts below its end at the same x, as y runs down. A positive sweep from there bulges
// to the left, which leaves the opening on the right.
constexpr std::array<ArcSpec, 3> kArcs{{
    {{8.3, 16}, {8.3, 12}, 2.3, 2.3},
    {{13.8, 17.7}, {13.8, 10.3}, 5, 4.1},
    {{20.2, 18.7}, {20.2, 9.3}, 6.5, 5},
}};

constexpr QRectF kArtworkBox(4.8, 7.1, 18.4, 13.8);
constexpr qreal kArcScale = 1.25;
constexpr QPointF kArcOffset(3.08, 3.5);
constexpr qreal kArcStrokeWidth = 1.6;
constexpr int kArcSegments = 64;

// From the arcs' own space to image units: the artwork box fitted undistorted and centred
// into the image inset by 2.5 x 2 and then by 5 % of what is left.
QTransform arcToImage() {
    QRectF drawing = QRectF(QPointF(), kStatusIconSize).adjusted(2.5, 2, -2.5, -2);
    const qreal dx = drawing.width() * 0.05;
    const qreal dy = drawing.height() * 0.05;
    drawing.adjust(dx, dy, -dx, -dy);
    // The smaller ratio wins, so nothing overflows: the drawing area is 17.1 x 12.6, giving 0.929
    // across and 0.913 down, and the height decides.
    const qreal scale =
        std::min(drawing.width() / kArtworkBox.width(), drawing.height() / kArtworkBox.height());
    // QTransform applies the last call to a point first, so read upwards: a point is scaled by
    // kArcScale, shifted by both offsets, fitted and then centred. Swapping calls changes the
    // result.
    QTransform transform;
    transform.translate(drawing.left() + (drawing.width() - kArtworkBox.width() * scale) / 2,
                        drawing.top() + (drawing.height() - kArtworkBox.height() * scale) / 2);
    transform.scale(scale, scale);
    transform.translate(-kArtworkBox.left(), -kArtworkBox.top());
    transform.translate(-kArcOffset.x(), -kArcOffset.y());
    transform.scale(kArcScale, kArcScale);
    return transform;
}

// The signed angle from u to v, between -pi and pi, from their cross and dot products; the vectors
// need not have unit length. From (1, 0) to (0, 1) it is +90 degrees.
qreal angleBetween(QPointF u, QPointF v) {
    return std::atan2(u.x() * v.y() - u.y() * v.x(), u.x() * v.x() + u.y() * v.y());
}

} // namespace

QPolygonF ellipticalArcPoints(QPointF start, QPointF end, qreal rx, qreal ry) {
    const qreal x1 = (start.x() - end.x()) / 2;
    const qreal y1 = (start.y() - end.y()) / 2;
    // Above 1 the ellipse is too small to span both points. For points 10 apart and radii of 3 it
    // is 25/9, so both radii grow by 5/3 to 5 and the arc becomes a half circle. Both radii must
    // be nonzero.
    const qreal lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const qreal numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const qreal denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Small arc with a positive sweep: the centre's root takes the positive sign.
    const qreal root = denominator > 0 ? std::sqrt(std::max<qreal>(0, numerator / denominator)) : 0;
    const QPointF centreOffset(root * rx * y1 / ry, -root * ry * x1 / rx);
    const QPointF centre = centreOffset + (start + end) / 2;

    const QPointF from((x1 - centreOffset.x()) / rx, (y1 - centreOffset.y()) / ry);
    const QPointF to((-x1 - centreOffset.x()) / rx, (-y1 - centreOffset.y()) / ry);
    const qreal theta = angleBetween(QPointF(1, 0), from);
    qreal sweep = angleBetween(from, to);
    // A half circle's angle can come out as -pi through rounding; a full turn added keeps the
    // direction positive.
    if (sweep < 0)
        sweep += 2 * std::numbers::pi;

    QPolygonF points;
    points.reserve(kArcSegments + 1);
    // Both ends are included, hence one point more than there are segments.
    for (int i = 0; i <= kArcSegments; ++i) {
        const qreal angle = theta + i * sweep / kArcSegments;
        points << centre + QPointF(rx * std::cos(angle), ry * std::sin(angle));
    }
    return points;
}

StatusIconArtwork statusIconArtwork() {
    const QTransform transform = arcToImage();
    StatusIconArtwork artwork;
    for (std::size_t i = 0; i < kArcs.size(); ++i) {
        const ArcSpec& arc = kArcs[i];
        artwork.arcs[i] = transform.map(ellipticalArcPoints(arc.start, arc.end, arc.rx, arc.ry));
    }
    // The mapping scales evenly and does not rotate, so m11 is its whole scale: 1.6 x 1.141 gives
    // about 1.83 units.
    artwork.strokeWidth = kArcStrokeWidth * transform.m11();
    return artwork;
}

QImage renderStatusIcon(int side, const QColor& color) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = side / kStatusIconSize.width();
    // The offset is in pixels and must come before the scaling. For a side of 48 the scale is 2,
    // the artwork 36 high, and the offset 6.
    painter.translate(0, (side - kStatusIconSize.height() * scale) / 2);
    painter.scale(scale, scale);

    const StatusIconArtwork artwork = statusIconArtwork();
    QPen pen(color, artwork.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF& arc : artwork.arcs)
        painter.drawPolyline(arc);
    return image;
}

} // namespace tarvelo::host_app
