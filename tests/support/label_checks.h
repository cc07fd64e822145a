#pragma once

#include <QStringList>

class QWidget;

namespace tarvelo::testing {

// Checks of the labels a screen shows, as a person reads them.

// Renders `root` and, for every visible label with text in it and every empty field's
// placeholder, compares the text colour with its ground (the colour most of the widget's own
// area is drawn in). Answers one line per text that reads below `minimum`: it and the ratio.
QStringList lowContrastLabels(QWidget& root, double minimum = 4.5);

// How `control` stands out from its ground in `root` rendered: the ratio of the colour most of
// its own area is drawn in to the colour most of a 4-pixel ring around it is. For controls
// that fill their area (a switch's track, a filled button).
double controlContrast(QWidget& root, QWidget& control);

// The text of every visible label in `root` that is drawn cut: a wrapped label lower than
// its text needs at its width, or a single line narrower than its text.
QStringList clippedLabels(QWidget& root);

} // namespace tarvelo::testing
