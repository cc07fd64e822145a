#pragma once

#include "platform/text_recognition/ink_line.h"

#include <QImage>

namespace tarvelo::platform {

// Whether Tesseract's page layout split a line of text into blocks: two lines with letters
// side by side on one row, less than the row's height apart (a word space, where a gutter or
// a sidebar's margin is wider) or bridged by blank lines, Tesseract's blocks of letters it
// took for no text. `lines` are as read, in pixels of one image.
bool splitsALine(const InkLines& lines);

// Whether a strip of rows of text read as a page lost some of it: its layout split a line,
// found no letters at all, as it may in a short last line read alone ("it."), or left a
// letter's ink unread just before a line's first letter or after its last ("ill" for "mill").
// `grey` is the strip as it was read.
bool stripLostText(const InkLines& lines, const QImage& grey);

} // namespace tarvelo::platform
