#pragma once

#include <QStringList>

class QWidget;

namespace tarvelo::testing {

// Renders `root` and, for every visible label with text in it, compares the label's text
// colour with its ground (the colour most of the label's own area is drawn in). Answers
// one line per label that reads below `minimum`: its text and the ratio.
QStringList lowContrastLabels(QWidget& root, double minimum = 4.5);

} // namespace tarvelo::testing
