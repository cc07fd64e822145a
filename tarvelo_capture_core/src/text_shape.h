#pragma once

#include <QString>

namespace tarvelo::capture_core {

// Whether a text reads as a sentence rather than a word or short phrase: five or more
// words, nine or more Han characters, or a sentence terminator with at least two words or
// two Han characters.
bool looksLikeSentence(const QString& text);

} // namespace tarvelo::capture_core
