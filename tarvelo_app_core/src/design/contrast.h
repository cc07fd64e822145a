#pragma once

#include <QColor>

namespace tarvelo::app_core::design {

// The contrast ratio of two opaque colours as the accessibility guidelines define it, from
// 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// `ink` itself when it reads at `minimum` or better on `ground`; otherwise the same hue
// made lighter on a dark ground or darker on a light one, just far enough.
QColor readableOn(const QColor& ink, const QColor& ground, double minimum = 4.5);

// `over` painted with its alpha on the opaque `under`.
QColor composited(const QColor& over, const QColor& under);

} // namespace tarvelo::app_core::design
