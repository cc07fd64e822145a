#pragma once

#include "platform/text_recognition/ink_line.h"

#include <QString>
#include <functional>

namespace tarvelo::platform {

// Whether a word (letters, maybe with apostrophes) is one of the language's.
using WordCheck = std::function<bool(const QString& word)>;

// Whether `word` is a word, or the possessive of one ("climber's"): dictionaries seldom list
// those. A curly apostrophe counts as the straight one the dictionary spells.
bool isWordOrPossessive(const WordCheck& isWord, QString word);

// Tesseract reads some letters for others that small text draws alike ("rn" or "n" as "m",
// "l" as "J", "q" as "g" and back, "t" as "f"). Where a word of the line is no word of the language
// and reading exactly one of its letters the other way makes one, that letter is read so. Words
// that are words, and words that no such reading makes one (names, rare words), stay as they are.
// A bar read at the start of a word ("|nteractive") is a capital I or an l, as one makes a word.
void repairMisreadLetters(InkLine& line, const WordCheck& isWord);

} // namespace tarvelo::platform
