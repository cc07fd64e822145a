#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/text_recognizer.h"

#include <QSize>

namespace tarvelo::platform {

// `lines` (pixels of an image of `imageSize`, in reading order) as recognised lines with
// typographic boxes: from the baseline, the ascender line and the descender line of the
// line's text size (rows of one size share them, see equalisedRows), not from the ink of its
// letters, moved to hold that ink where the baseline was misjudged (not where the ink holds a
// letter joined to one of the next row's, which is no measure of the row); a line whose row is not
// known keeps its ink box. A symbol's box is its horizontal extent over its line's height.
// Lines without symbols, and lines lower than `minimumHeight` of the image, are left out.
RecognizedLines typographicLines(const InkLines& lines, QSize imageSize,
                                 double minimumHeight = minimumLineHeight);

} // namespace tarvelo::platform
