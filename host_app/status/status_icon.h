#pragma once

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QSizeF>
#include <array>

namespace tarvelo::host_app {

// The tray icon's artwork: three nested curves opening to the right, growing from left to
// right, in an image of 24 x 18 units with y running down.
inline constexpr QSizeF kStatusIconSize(24, 18);

struct StatusIconArtwork {
    // Each arc flattened into 65 points, in image units.
    std::array<QPolygonF, 3> arcs;
    // The stroke width in image units (round caps and joins).
    qreal strokeWidth = 0;
};

// Pure: the same artwork on every call.
StatusIconArtwork statusIconArtwork();

// The 65 points of the SVG elliptical arc from `start` to `end` with radii `rx`, `ry`, no
// rotation, the small arc and a positive sweep (radii scaled up when they cannot reach).
QPolygonF ellipticalArcPoints(QPointF start, QPointF end, qreal rx, qreal ry);

// The artwork stroked in `color`, centred in a transparent square image of `side` pixels.
QImage renderStatusIcon(int side, const QColor& color);

} // namespace tarvelo::host_app
