#pragma once

#include <QStringList>

class QWidget;

namespace tarvelo::testing {

// Checks of the labels a screen shows, as a person reads them.

// Renders `root` and, for every visible label with text in it, compares the label's text
// colour with its ground (the colour most of the label's own area is drawn in). Answers
// one line per label that reads below `minimum`: its text and the ratio.
QStringList lowContrastLabels(QWidget& root, double minimum = 4.5);

// The text of every visible label in `root` that is drawn cut: a wrapped label lower than
// its text needs at its width, or a single line narrower than its text.
QStringList clippedLabels(QWidget& root);

} // namespace tarvelo::testing
