#pragma once

#include "tarvelo_text_rules/src/white_space.h"

#include <QString>

// Text rules shared by the whole capture core. Offsets and lengths are UTF-16 code units
// unless a function says code points. Qt's trimmed(), simplified(), QChar::isSpace and the
// regex \s use other white-space sets; the capture core uses these helpers only.
namespace tarvelo::capture_core {

// The UI module's white-space class and trim.
using text_rules::isWhiteSpace;
using text_rules::trimWhiteSpace;

// Replaces every run of white space by one space, then trims.
QString cleanedText(const QString& text);

// The number of non-empty pieces left when the text is split at white-space runs.
qsizetype wordCount(const QString& text);

bool containsWhiteSpace(const QString& text);

// The code point starting at `index` (which must be inside the text): a high surrogate
// followed by a low one forms one code point; a lone surrogate stands for itself.
// `units` receives 1 or 2.
char32_t codePointAt(const QString& text, qsizetype index, qsizetype* units = nullptr);

// The code point that ends just before `end` (which must be above 0), by the same rule.
char32_t codePointBefore(const QString& text, qsizetype end, qsizetype* units = nullptr);

qsizetype codePointCount(const QString& text);

// The first `count` code points of the text (all of it when it has fewer).
QString leftCodePoints(const QString& text, qsizetype count);

// Unicode general categories by code point: \p{L}, \p{M}, \p{N}. Surrogates are none.
bool isLetter(char32_t c);
bool isMark(char32_t c);
bool isNumber(char32_t c);
inline bool isLetterOrMark(char32_t c) {
    return isLetter(c) || isMark(c);
}
inline bool isLetterMarkOrNumber(char32_t c) {
    return isLetter(c) || isMark(c) || isNumber(c);
}

// True when some code point of the text is a letter, mark or number.
bool containsLetterMarkOrNumber(const QString& text);

inline bool isAsciiLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// \w of the capture core's patterns: [A-Za-z0-9_].
inline bool isAsciiWordChar(char32_t c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

} // namespace tarvelo::capture_core
