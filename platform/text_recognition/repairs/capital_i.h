#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"

namespace tarvelo::platform {

// In fonts whose capital I is a plain bar Tesseract reads it as "|" ("| first have"). A "|"
// that is a word of its own or starts one that punctuation ends ("|’ve", "|/O"), with letters
// on the line, and whose ink stands on the baseline and rises no higher than the capitals, is an I;
// a bar that reaches below the baseline (a text cursor, a separator) stays as read.
void restoreCapitalI(InkLine& line, const LinePixels& ink);

} // namespace tarvelo::platform
