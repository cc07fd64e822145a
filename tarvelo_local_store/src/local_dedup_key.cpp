/*
 * Reduces a saved unit to its lookup key in steps: lower-case, collapse white space, trim, then
 * move begin and end inward past characters that are no letter, mark or number. The scans at the
 * ends step by code point, so a surrogate pair is judged and removed as a whole. "  Hello,  World!
 * " is "hello, world!" after trimming and "hello, world" at the end.
 */
#include "tarvelo_local_store/src/local_dedup_key.h"

#include "tarvelo_text_rules/src/white_space.h"

#include <QChar>

namespace tarvelo::local_store {

namespace {

// A lone surrogate has a category of its own and falls to the default, so it is stripped at the
// ends.
bool isLetterMarkOrNumber(char32_t codePoint) {
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// The code point that starts at `i`, and how many code units it takes.
std::pair<char32_t, qsizetype> codePointAt(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

// The code point that ends just before `end`, and how many code units it takes.
std::pair<char32_t, qsizetype> codePointBefore(const QString& text, qsizetype end) {
    const QChar c = text.at(end - 1);
    if (c.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate())
        return {QChar::surrogateToUcs4(text.at(end - 2), c), 2};
    return {c.unicode(), 1};
}

} // namespace

QString localDedupKey(const QString& surfaceUnit, const QString& /*targetLanguage*/) {
    const QString lower = surfaceUnit.toLower();
    QString collapsed;
    collapsed.reserve(lower.size());
    bool inSpace = false;
    for (const QChar c : lower) {
        // Unicode has no white space outside the BMP, so testing single code units is enough, and
        // surrogate halves are copied in order.
        if (text_rules::isWhiteSpace(c.unicode())) {
            if (!inSpace)
                collapsed.append(QLatin1Char(' '));
            inSpace = true;
        } else {
            collapsed.append(c);
            inSpace = false;
        }
    }
    const QString trimmed = text_rules::trimWhiteSpace(collapsed);

    qsizetype begin = 0;
    qsizetype end = trimmed.size();
    while (begin < end) {
        const auto [codePoint, width] = codePointAt(trimmed, begin);
        if (isLetterMarkOrNumber(codePoint))
            break;
        begin += width;
    }
    // A text such as "..." has already brought begin up to end, so this loop does not run and the
    // key is empty.
    while (end > begin) {
        const auto [codePoint, width] = codePointBefore(trimmed, end);
        if (isLetterMarkOrNumber(codePoint))
            break;
        end -= width;
    }
    // The scans drop spaces along with punctuation, so "hello -" gives "hello" without a second
    // trim.
    return trimmed.sliced(begin, end - begin);
}

} // namespace tarvelo::local_store
