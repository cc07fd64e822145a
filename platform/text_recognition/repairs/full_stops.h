#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"

namespace tarvelo::platform {

// Tesseract reads some full stops as commas ("down, Patient"). A comma's tail hangs below the
// baseline; a full stop sits on it. A "," whose small low mark ends on the baseline of the
// letters before it becomes "."; one whose mark cannot be told apart from the letters around
// it stays as read. `grey` is the image the line was found in.
void repairFullStops(InkLine& line, const LinePixels& ink, const QImage& grey);

// Tesseract drops some full stops that end a line ("…later in the tutorial"), the small mark
// left alone past the last letter. A dot just after the line's last letter, digit or closing
// bracket or quote mark, on its baseline and as small as a full stop, with nothing after it,
// becomes the "." that ends the last word. `grey` is the image the line was found in.
void restoreLineEndStop(InkLine& line, const QImage& grey);

} // namespace tarvelo::platform
