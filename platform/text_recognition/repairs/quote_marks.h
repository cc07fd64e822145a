#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"

namespace tarvelo::platform {

// Whether `text` is a quote mark or apostrophe, straight or curly.
bool isQuoteMark(const QString& text);

// Gives each quote mark of `line` the shape it is drawn in, where the ink shows one.
// Tesseract's box for a mark is often off it, on the letter after it, so the mark is looked
// for from the middle of the letter before to the middle of the letter after, as high as the
// row's letters rise: the shapes there that end above the letters' feet and lie clear of the
// letters beside it. No shape when none is tall enough to judge.
void measureQuoteMarks(InkLine& line, const LinePixels& ink);

} // namespace tarvelo::platform
