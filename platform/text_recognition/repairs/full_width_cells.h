#pragma once

#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {

// Tesseract's Chinese model boxes its characters loosely: a box runs over its neighbours' or
// stops short of its own ink, the more so the further along the line. Han characters and
// full-width marks are set in cells of one width, so each run of them on a line shares the
// run's ink evenly, one cell a character, from its first ink to its last.
void restoreFullWidthCells(InkLine& line);

} // namespace tarvelo::platform
