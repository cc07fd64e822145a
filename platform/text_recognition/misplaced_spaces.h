#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/misread_letters.h"

namespace tarvelo::platform {

// Tesseract now and then puts a word space a letter off ("As pecial" for "A special"). Where a
// word either side of a space is no word of the language, moving the space one letter back or
// on makes words of both, and the ink's gap there is wider than where the space was, it moves.
void moveMisplacedSpaces(InkLine& line, const WordCheck& isWord);

} // namespace tarvelo::platform
