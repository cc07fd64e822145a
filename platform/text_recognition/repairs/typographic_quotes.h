#pragma once

#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {

// Tesseract reads curly quote marks and apostrophes as the straight ASCII ones, and now and
// then straight ones as curly; from the shapes measureQuoteMarks found, the marks of `lines`
// get back the characters drawn. A straight mark stands upright and is about as heavy below as
// above, and is made "'" or "\"" whatever it was read as; a curly one leans, its head right of
// its tail, or, where a face draws it upright, has a heavy head over a thin tail (at its foot
// where it opens). Such a mark becomes "‘" or "“" where it opens a word, else "’" or "”".
// Small text often draws the two alike; there a mark takes the style of the page's marks of
// its size and kind it is drawn nearest to: curly ones, by their shape or as read, or plainly
// straight ones, but in a line of a fixed-width face, whose marks are as drawn or read. A mark
// read as curly is straight where it stands upright in a line of a fixed-width face, or is
// drawn like a plainly straight mark of its size and no mark of that size is plainly curly. An
// opening mark read inside a word is the apostrophe; a single mark read outside a word whose two
// strokes stand apart is double. Other marks stay as read. Lines of one window may be recognised
// apart and then restored together again, so their marks show the page's style to each other.
void restoreTypographicQuotes(InkLines& lines);

} // namespace tarvelo::platform
