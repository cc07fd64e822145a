/*
 * Screens a captured unit by trimming it and trying four tests in turn, one match being enough:
 * "2024" is junk for want of a letter.
 */
#include "tarvelo_capture_core/src/junk_filter.h"

#include "tarvelo_capture_core/src/unicode_text.h"

namespace tarvelo::capture_core {

namespace {

bool holdsLetter(const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        if (isLetter(codePointAt(text, i, &units)))
            return true;
        // Stepping by the reported length keeps a surrogate pair together as one code point.
        i += units;
    }
    return false;
}

bool holdsAddressAt(const QString& text) {
    // The bounds leave out the first and last unit, so both neighbours exist: "a@b" matches, "@ab"
    // cannot.
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == u'@' && isAsciiWordChar(text[i - 1].unicode()) &&
            isAsciiWordChar(text[i + 1].unicode()))
            return true;
    }
    return false;
}

} // namespace

bool isLikelyJunk(const QString& text) {
    const QString t = trimWhiteSpace(text);
    return t.isEmpty() || !holdsLetter(t) || t.contains(QLatin1String("://")) || holdsAddressAt(t);
}

} // namespace tarvelo::capture_core
