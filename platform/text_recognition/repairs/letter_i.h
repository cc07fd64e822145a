#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"

namespace tarvelo::platform {

// Tesseract now and then reads a one-letter "i" as "j", an italic one above all ("from j to
// j"). A j's tail hangs below the baseline and an i's foot stands on it: a one-letter "j" whose
// ink ends at the baseline is an "i".
void restoreLetterI(InkLine& line, const LinePixels& ink);

} // namespace tarvelo::platform
