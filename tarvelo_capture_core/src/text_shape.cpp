/*
 * Tells sentences from words and short phrases by word count, then Han count, and last by a
 * terminator in a shorter text.
 */
#include "tarvelo_capture_core/src/text_shape.h"

#include "tarvelo_capture_core/src/tokenizer.h"
#include "tarvelo_capture_core/src/unicode_text.h"

#include <algorithm>

namespace tarvelo::capture_core {

namespace {

bool isTerminal(QChar ch) {
    switch (ch.unicode()) {
    case u'.':
    case u'!':
    case u'?':
    case u'。':
    case u'！':
    case u'？':
    case u'…':
        return true;
    default:
        return false;
    }
}

} // namespace

bool looksLikeSentence(const QString& text) {
    const qsizetype words = wordCount(text);
    if (words >= 5)
        return true;
    // Words are split at white space, so unspaced Chinese counts as one word and needs its own
    // measure.
    const qsizetype han = Tokenizer::hanCharCount(text);
    if (han >= 9)
        return true;
    // The terminator may stand anywhere: "3.5 kg" passes with two words, "Stop!" with one does
    // not.
    return std::any_of(text.begin(), text.end(), isTerminal) && std::max(words, han) >= 2;
}

} // namespace tarvelo::capture_core
