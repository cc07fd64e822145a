/*
 * Holds the shared scans over UTF-16 text. White space is tested one code unit at a time, whereas
 * counting, cutting and the category search step through codePointAt, so they agree on where a
 * code point ends. Its backward twin applies the same pairing rule from the other side.
 */
#include "tarvelo_capture_core/src/unicode_text.h"

#include <QChar>

namespace tarvelo::capture_core {

QString cleanedText(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar ch : text) {
        if (isWhiteSpace(ch.unicode())) {
            // The first character of a run, whatever its kind, is replaced by a plain space and
            // the rest are dropped: "a\t\n b" becomes "a b".
            if (!inRun)
                out.append(QLatin1Char(' '));
            inRun = true;
        } else {
            out.append(ch);
            inRun = false;
        }
    }
    return trimWhiteSpace(out);
}

qsizetype wordCount(const QString& text) {
    qsizetype count = 0;
    bool inWord = false;
    for (const QChar ch : text) {
        const bool space = isWhiteSpace(ch.unicode());
        // Counts only the step from white space, or the start, into a word: " a  b " gives 2.
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

bool containsWhiteSpace(const QString& text) {
    for (const QChar ch : text) {
        if (isWhiteSpace(ch.unicode()))
            return true;
    }
    return false;
}

char32_t codePointAt(const QString& text, qsizetype index, qsizetype* units) {
    const char16_t first = text[index].unicode();
    // The bounds test comes before the read of the second unit; a high surrogate at the end of the
    // text is returned alone.
    if (QChar::isHighSurrogate(first) && index + 1 < text.size()) {
        const char16_t second = text[index + 1].unicode();
        if (QChar::isLowSurrogate(second)) {
            if (units)
                *units = 2;
            return QChar::surrogateToUcs4(first, second);
        }
    }
    if (units)
        *units = 1;
    return first;
}

char32_t codePointBefore(const QString& text, qsizetype end, qsizetype* units) {
    const char16_t last = text[end - 1].unicode();
    // A pair needs two units before end, so end - 2 is read only when it exists.
    if (QChar::isLowSurrogate(last) && end >= 2) {
        const char16_t first = text[end - 2].unicode();
        if (QChar::isHighSurrogate(first)) {
            if (units)
                *units = 2;
            return QChar::surrogateToUcs4(first, last);
        }
    }
    if (units)
        *units = 1;
    return last;
}

// A lone surrogate counts as one; a letter followed by a surrogate pair is three units but two
// code points.
qsizetype codePointCount(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++count) {
        qsizetype units = 1;
        codePointAt(text, i, &units);
        i += units;
    }
    return count;
}

// The cut cannot fall inside a surrogate pair. A count of zero or less gives an empty text.
QString leftCodePoints(const QString& text, qsizetype count) {
    qsizetype i = 0;
    for (qsizetype taken = 0; i < text.size() && taken < count; ++taken) {
        qsizetype units = 1;
        codePointAt(text, i, &units);
        i += units;
    }
    return text.left(i);
}

// The static overload takes a full code point; a single QChar could not hold one above U+FFFF.
bool isLetter(char32_t c) {
    return QChar::isLetter(c);
}

bool isMark(char32_t c) {
    return QChar::isMark(c);
}

bool isNumber(char32_t c) {
    return QChar::isNumber(c);
}

// Pairs are read whole, because the halves of a letter outside the BMP have no letter category
// themselves.
bool containsLetterMarkOrNumber(const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        if (isLetterMarkOrNumber(codePointAt(text, i, &units)))
            return true;
        i += units;
    }
    return false;
}

} // namespace tarvelo::capture_core
