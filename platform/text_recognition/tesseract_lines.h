#pragma once

#include "platform/text_recognition/text_recognizer.h"

namespace tesseract {
class TessBaseAPI;
}

namespace tarvelo::platform {

// The lines of `api`'s last recognition of a `width` x `height` image, in its reading order,
// built from its symbols with one space and no box between words. A line's box is
// typographic: from its baseline, the ascender line and the descender line of its text size
// (rows of one size share them), not from the ink of its letters, moved to hold that ink
// where the baseline was misjudged; a symbol's box is its
// horizontal extent over the whole line's height. Lines lower than `minimumHeight` of the
// image height are left out.
RecognizedLines readTesseractLines(tesseract::TessBaseAPI& api, int width, int height,
                                   double minimumHeight);

} // namespace tarvelo::platform
