#pragma once

#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {

// A page's control beside a block of text (a sidebar's collapse button, an arrow) reads as
// a mark of punctuation starting a line, a word of its own left of where the block's other
// lines start. Such a mark is dropped with the space after it; marks that start several lines
// at one place (a list's dashes) are kept. `lines` are in pixels of one image.
void dropMarginMarks(InkLines& lines);

} // namespace tarvelo::platform
