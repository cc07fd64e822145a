/*
 * Finds where a word stands in an edited sentence, ignoring case and accepting it only between
 * word boundaries. spanAfterEdit trims the unit, tries the old offsets, then scans from the start;
 * both ways go through standsAt, so an old span and a new hit meet the same test.
 */
#include "tarvelo_app_core/src/word_book/context_span.h"

#include "tarvelo_text_rules/src/white_space.h"

namespace tarvelo::app_core {
namespace {

// Marks count as word characters, so a combining accent next to a match keeps it inside a longer
// word.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

// The unit sits at `start` and is not part of a longer word.
bool standsAt(const QString& text, const QString& unit, qint64 start) {
    const qint64 end = start + unit.size();
    if (start < 0 || end > text.size())
        return false;
    if (QStringView(text).mid(start, unit.size()).compare(unit, Qt::CaseInsensitive) != 0)
        return false;
    const bool openBefore = start == 0 || !isWordChar(text.at(start - 1));
    const bool openAfter = end == text.size() || !isWordChar(text.at(end));
    return openBefore && openAfter;
}

} // namespace

std::optional<std::pair<qint64, qint64>> spanAfterEdit(const QString& text, const QString& unit,
                                                       std::optional<qint64> oldStart,
                                                       std::optional<qint64> oldEnd) {
    const QString word = text_rules::trimWhiteSpace(unit);
    if (word.isEmpty())
        return std::nullopt;
    // The old offsets come from the backend: any integers, checked before any arithmetic.
    const bool oldSpanInText =
        oldStart && oldEnd && 0 <= *oldStart && *oldStart <= *oldEnd && *oldEnd <= text.size();
    if (oldSpanInText && *oldEnd - *oldStart == word.size() && standsAt(text, word, *oldStart))
        return std::pair{*oldStart, *oldEnd};
    // Hits inside longer words are passed over: for "ran" in "Iran ran" the hit at 1 follows a
    // letter, so the scan goes on to 5.
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        if (standsAt(text, word, at))
            return std::pair{qint64(at), qint64(at + word.size())};
    }
    return std::nullopt;
}

} // namespace tarvelo::app_core
