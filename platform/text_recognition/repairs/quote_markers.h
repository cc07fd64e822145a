#pragma once

#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {

// A quoted mail or chat message marks each of its lines with "> " (">> " and "> > " deeper
// in) or with a bar "| " at the line's start, and a plain text's box or list marks them with
// "* "; the markers are no text of its sentences. A ">" standing as a word of its own at a
// line's start is dropped with the space after it wherever it is; a "|" or a "*" only where
// the line next to it starts with one too, at one place, as a bar alone is as often a capital
// I misread. A box's right border, a " *" ending lines at one place, is dropped too. `lines`
// are in pixels of one image, top to bottom.
void dropQuoteMarkers(InkLines& lines);

} // namespace tarvelo::platform
