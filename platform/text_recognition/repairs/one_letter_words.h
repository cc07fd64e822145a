#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/repairs/misread_letters.h"

namespace tarvelo::platform {

// Tesseract runs the one-letter words "A" and "I" into the word after them ("Awoman"), whose
// small gap a sloping letter narrows. Where such a run is no word of the language and what
// follows the letter is one, the letter stands apart again.
void splitOneLetterWords(InkLine& line, const WordCheck& isWord);

} // namespace tarvelo::platform
