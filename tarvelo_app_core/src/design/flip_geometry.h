#pragma once

#include <QSizeF>
#include <QTransform>

namespace tarvelo::app_core::design {

// The turn of a flip card as a function of its animation value (0 front, 1 back).

// The rotation about the vertical axis, 0..π, after easing in and out.
qreal flipAngle(qreal animationValue);
// Past a quarter turn the back is the face in view; at exactly a quarter turn, the front.
bool flipShowsBack(qreal angle);
// How the visible face of a card of `size` is drawn at `angle`: a perspective rotation
// about the card's vertical centre line. The back is first turned half round itself so it
// reads the right way once the card has turned.
QTransform flipFaceTransform(qreal angle, const QSizeF& size);

} // namespace tarvelo::app_core::design
