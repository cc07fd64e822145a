#pragma once

#include "platform/text_recognition/ink_line.h"

namespace tesseract {
class TessBaseAPI;
}

namespace tarvelo::platform {

// The lines of `api`'s last recognition, in its reading order, built from its symbols with
// one space between words, with the ink of each line and symbol and the line's row (its
// baseline and the ascender and descender heights Tesseract found for it).
InkLines readTesseractLines(tesseract::TessBaseAPI& api);

} // namespace tarvelo::platform
