#pragma once

#include <QString>

// The UI module's one white-space class. Qt's trimmed(), simplified() and the regex \s use
// other sets; the capture core, the local store and the backend records use these only.
namespace tarvelo::text_rules {

// U+0009–U+000D, U+0020, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000 and U+FEFF.
bool isWhiteSpace(char32_t c);

// Removes that class, and U+0085, at both ends.
QString trimWhiteSpace(const QString& text);

// Trimmed to nothing.
inline bool isBlank(const QString& text) {
    return trimWhiteSpace(text).isEmpty();
}

} // namespace tarvelo::text_rules
