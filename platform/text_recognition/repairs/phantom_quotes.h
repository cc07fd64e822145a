#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"

namespace tarvelo::platform {

// Tesseract often reads an opening quote ("‘", "“") before a line's first letter where the
// image has none: the mark's box holds no ink, or only ink of the letter beside it. A quote
// mark is a small shape high in the row; a line-initial one whose box holds no shape of its
// own (every shape there reaches down towards the baseline, or there is none) is dropped.
void dropPhantomOpeningQuote(InkLine& line, const LinePixels& ink);

} // namespace tarvelo::platform
