#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_ink.h"

namespace tarvelo::platform {

// Tesseract reads curly quote marks and apostrophes as the straight ASCII ones. A straight
// mark stands upright and is about as heavy below as above; a curly one leans, its head right
// of its tail, or, where a face draws it upright, has a heavy head over a thin tail. Such a
// mark becomes "‘" or "“" where it opens a word, else "’" or "”"; other marks, and marks too
// small to show a shape, stay as read.
void restoreTypographicQuotes(InkLine& line, const LineInk& ink);

} // namespace tarvelo::platform
