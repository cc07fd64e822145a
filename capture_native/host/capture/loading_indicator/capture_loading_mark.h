#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <optional>

namespace tarvelo::host {

// The loading indicator's mark: three nested elliptical arcs, drawn in this order (the
// pulse staggers along it).
inline constexpr int kMarkArcCount = 3;

// The arcs in mark units (y downward), before they are fitted into a view.
std::array<QPainterPath, kMarkArcCount> markArcs();

struct FittedMark {
    std::array<QPainterPath, kMarkArcCount> arcs;
    double lineWidth = 0;
};

// The mark centred in a view of `bounds`, scaled to leave 4 units free on every side, with
// strokes that grow with it; none when the view is too small to draw in (2 units or less
// either way), in which case the view keeps what it drew before.
std::optional<FittedMark> fitMark(QSizeF bounds);

// Arc `arc`'s opacity `seconds` into the pulse: each arc fades from 0.28 to 1.0 and back
// (0.7 s each way, easing in and out), starting 0.23 s after the one before it.
double pulseOpacity(int arc, double seconds);
inline constexpr double kRestingOpacity = 0.28;

} // namespace tarvelo::host
