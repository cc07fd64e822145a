#pragma once

#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {

// Whether Tesseract's page layout split a line of text into blocks: two lines with letters
// side by side on one row, less than the row's height apart (a word space, where a gutter or
// a sidebar's margin is wider) or bridged by blank lines, Tesseract's blocks of letters it
// took for no text. `lines` are as read, in pixels of one image.
bool splitsALine(const InkLines& lines);

} // namespace tarvelo::platform
