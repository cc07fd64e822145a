#pragma once

#include <QString>

namespace tarvelo::capture_core {

// The surface form of a unit: the leading and trailing runs of code points that are not
// letters, marks or numbers removed; inner characters (apostrophes, hyphens) stay.
QString surfaceUnit(const QString& text);

} // namespace tarvelo::capture_core
