#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"

namespace tarvelo::platform {

// Tesseract now and then reads a word's small first letter as a capital, where a mark beside
// the line looks to it like a sentence's start ("« May only be" for "may only be"). A capital
// rises to the capitals' height; a small a, m or s stops at the x-height of the line's other
// small letters. A capital whose small letter is that short and whose ink stops there is small,
// where the line's capitals rise a few pixels above its small letters (small text tells
// nothing).
void restoreSmallLetters(InkLine& line, const LinePixels& ink);

} // namespace tarvelo::platform
