#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"

namespace tarvelo::platform {

// Tesseract now and then boxes the letters of a word on only part of its ink ("Readline" boxed
// on "line" alone), which leaves a blank as wide as a column between it and the word before.
// A word's ink runs on until a blank as wide as a word space: where ink that no box holds runs
// on from a word's first or last letter that way, the letter's box takes it in, short of the
// next word's box.
void fitWordEdgesToInk(InkLine& line, const LinePixels& ink);

} // namespace tarvelo::platform
