#pragma once

#include <QString>

namespace tarvelo::local_store {

// The app's white-space class: U+0009-U+000D, U+0020, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool isWhiteSpace(char16_t c);

// Removes that class, and U+0085, at both ends.
QString trimWhiteSpace(const QString& text);

// Trimmed to nothing.
inline bool isBlank(const QString& text) {
    return trimWhiteSpace(text).isEmpty();
}

} // namespace tarvelo::local_store
