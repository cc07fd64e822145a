#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_ink.h"

#include <vector>

namespace tarvelo::platform {

// Tesseract reads curly quote marks and apostrophes as the straight ASCII ones. A straight
// mark stands upright and carries its weight evenly; a curly one leans (its head right of its
// tail) or, in the fonts whose curly marks stand upright, is a comma's heavy head over a thin
// tail. The marks of the lines read together are judged together, as text is set in one way
// throughout. A curly mark becomes "‘" or "“" where it opens a word, else "’" or "”"; straight
// marks stay as read. `inks` holds each line's ink, in the order of `lines`.
void restoreTypographicQuotes(InkLines& lines, const std::vector<LineInk>& inks);

} // namespace tarvelo::platform
