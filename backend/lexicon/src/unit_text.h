#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::lexicon {

// The lexicon's key for a captured unit: trimmed, lower case, curly apostrophes straight,
// one space between words. Empty when the unit cannot be an English word or phrase (no
// letter, letters of another script, digits, too long).
std::string lexiconKey(std::string_view unit);

// The words of a sentence, lower case, in order (apostrophes kept inside a word).
std::vector<std::string> sentenceWords(std::string_view sentence);

// A crude suffix stem that makes "banks", "banking" and "banked" meet in overlaps.
std::string overlapStem(const std::string& word);

bool isStopWord(const std::string& word);

// `text` with its ASCII letters in lower case; other bytes as they are.
std::string asciiLower(std::string text);

} // namespace tarvelo::lexicon
