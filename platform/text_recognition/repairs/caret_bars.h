#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"

namespace tarvelo::platform {

// A text caret blinking beside a line reads as a bar ("|", "l", "I", "[", ...) at the line's
// start or end. A caret is a thin stroke as tall as the row: from the top of its capitals down
// into the descenders, where no thin letter reaches. Such a bar at either end of the line is
// dropped, with the space that parted it from the text, and the line's ink box shrinks to
// the rest.
void dropCaretBars(InkLine& line, const LinePixels& ink);

} // namespace tarvelo::platform
