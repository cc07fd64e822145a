#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"
#include "platform/text_recognition/repairs/misread_letters.h"

namespace tarvelo::platform {

// Tesseract sometimes runs two words together ("atime", "inthe") though the blank between
// their letters is as wide as the line's word spaces. Puts a space where, inside a word, two
// letters stand apart by a gap as wide as the line's own word gaps and plainly wider than its
// gaps between letters. The symbols' boxes place the gap in the text only where they agree
// with the ink around it; lines with fewer than two word gaps to compare with stay as they are.
// A word of the language stays whole where its halves are not both words, and digits stay
// together: some letters stand as wide apart as words now and then ("complai nt"), and a
// narrow figure 1 as wide as its neighbours ("1 820").
void splitJoinedWords(InkLine& line, const LinePixels& ink, const WordCheck& isWord);

} // namespace tarvelo::platform
