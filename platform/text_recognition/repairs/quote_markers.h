#pragma once

#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {

// A quoted mail or chat message marks each of its lines with "> " (">> " and "> > " deeper
// in) or with a bar "| " at the line's start; the markers are no text of its sentences. A ">"
// standing as a word of its own at a line's start is dropped with the space after it wherever
// it is; a "|" only where the line next to it starts with one too, at one place, as a bar
// alone is as often a capital I misread. `lines` are in pixels of one image, top to bottom.
void dropQuoteMarkers(InkLines& lines);

} // namespace tarvelo::platform
