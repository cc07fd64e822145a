#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_ink.h"

namespace tarvelo::platform {

// Tesseract reads curly quote marks and apostrophes as the straight ASCII ones. A straight
// mark stands upright; a curly one leans, its head right of its tail. A mark that leans
// becomes "‘" or "“" where it opens a word, else "’" or "”"; upright marks, and marks too small
// to show a shape, stay as read. Curly marks drawn upright (a comma's head over its tail, as
// some fonts have them) cannot be told from straight ones this way and stay straight.
void restoreTypographicQuotes(InkLine& line, const LineInk& ink);

} // namespace tarvelo::platform
