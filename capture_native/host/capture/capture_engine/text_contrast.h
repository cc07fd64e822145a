#pragma once

#include <QImage>

namespace tarvelo::host {

// `grey` (8-bit grey, dark text on a light ground) with faint text made dark: where the ink
// stands out from the ground by less than most pages' text does, the levels from the ink's to
// the ground's are stretched over the whole range, so that what tells ink from ground, and the
// recogniser, sees the text as it sees that of any page. Pages of clear contrast come back as
// they are.
QImage withTextContrast(const QImage& grey);

} // namespace tarvelo::host
