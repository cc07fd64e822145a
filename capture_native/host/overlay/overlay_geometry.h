#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

namespace tarvelo::host {

// Sizes and places of the overlay, in screen coordinates (y grows downwards).

inline constexpr double kOverlayWidth = 460;
inline constexpr double kOverlayMinHeight = 160;

// The card's frame at show time on a screen whose free area is `visible` (none: a
// 1440 x 900 screen at the origin): centred, raised by 8 % of the free height, at least
// 160 tall, never taller than the free area and kept inside it.
QRectF overlayPanelFrame(double fittingHeight, std::optional<QRectF> visible);

// The frame after the content's height changed: left and top edges stay unless the card
// would leave the free area of its screen.
QRectF resizedPanelFrame(const QRectF& current, double fittingHeight,
                         std::optional<QRectF> visible);

// Where the "set as word" pill of `pill` size goes under the selection `selection`, both
// in the card's coordinates: centred 4 below the selection, kept 4 inside `content`; the
// left and top bounds win when the card is too small for both.
QRectF pillFrame(const QRectF& selection, QSizeF pill, const QRectF& content);

// The sentence box's height: between two and three lines (plus the insets), its text's
// height in between.
double fittedContextHeight(double usedTextHeight, double lineHeight, double insetHeight);

} // namespace tarvelo::host
