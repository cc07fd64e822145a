#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/repairs/misread_letters.h"

namespace tarvelo::platform {

// A word broken at a line's end by a hyphen ("posi-" over "tional") is one word: the hyphen
// (-, U+2010 or a soft hyphen drawn) becomes a soft hyphen (U+00AD), which the text built from
// the lines joins across the break and drops. A hyphen is kept where it joins a compound: the
// parts before and after it are both words of `isWord`, and so is the compound written with
// the hyphen ("well-" over "known": Tesseract's dictionary holds "well-known", never
// "posi-tional" or "com-mand"). A soft hyphen never joins a compound. Only a hyphen with two
// letters or more before it, over a line that starts with two letters or more, small ones (or
// capitals after capitals: "POSIXLY_COR-" over "RECT"), breaks a word. `lines` are in pixels of
// one image, top to bottom.
void markLineEndHyphenation(InkLines& lines, const WordCheck& isWord);

} // namespace tarvelo::platform
