#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"

namespace tarvelo::platform {

// Tesseract reads an en dash ("1820–1834") as a hyphen or an em dash, and an em dash as a
// hyphen now and then. The three differ in length for the text's size: a hyphen about a third
// of the capital height, an en dash half of it to nearly all of it, an em dash more. Each
// dash's bar is measured (its run of ink at the bar's height, up to the letters either side)
// and read as the mark its length shows.
void restoreDashes(InkLine& line, const LinePixels& ink);

} // namespace tarvelo::platform
