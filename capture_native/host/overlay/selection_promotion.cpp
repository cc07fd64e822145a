/*
 * Turns a selection in the sentence into the unit it would become. `selectionCandidate` checks the
 * range and cuts out its text, `promotableSelection` trims that text, and `widenToWords` moves its
 * ends to word edges when language and selection call for it. Widening that cannot be done falls
 * back to the trimmed text instead of giving up the candidate.
 */
#include "capture_native/host/overlay/selection_promotion.h"

#include "capture_native/host/capture/text/word_segments.h"
#include "capture_native/host/overlay/capture_languages.h"

#include <QTextBoundaryFinder>

namespace tarvelo::host {
namespace {

// Symbols such as + are not punctuation to Qt, so "C++" keeps its plus signs.
bool isTrimmed(char32_t scalar) {
    return QChar::isSpace(scalar) || QChar::isPunct(scalar);
}

// Trims white space, line breaks and punctuation from both ends, scalar by scalar.
QString trimSelection(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    // The first loop stops at `end` and the second at `start`, so the two cannot cross: "…" moves
    // `start` to 1, the second loop does not run, and the result is empty.
    while (start < end) {
        const bool pair =
            start + 1 < end && text[start].isHighSurrogate() && text[start + 1].isLowSurrogate();
        const char32_t scalar =
            pair ? QChar::surrogateToUcs4(text[start], text[start + 1]) : text[start].unicode();
        if (!isTrimmed(scalar))
            break;
        start += pair ? 2 : 1;
    }
    while (end > start) {
        const bool pair =
            end - 2 >= start && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate();
        const char32_t scalar =
            pair ? QChar::surrogateToUcs4(text[end - 2], text[end - 1]) : text[end - 1].unicode();
        if (!isTrimmed(scalar))
            break;
        end -= pair ? 2 : 1;
    }
    return text.mid(start, end - start);
}

// False inside a cluster, for instance between a letter and its combining accent.
bool onCharacterBoundary(const QString& text, qint64 position) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(qsizetype(position));
    return finder.isAtBoundary();
}

std::optional<QString> widenToWords(const QString& trimmed, const QString& selected,
                                    const QString& sentence, TextRange range) {
    if (range.location < 0 || range.location > sentence.size() || range.end() > sentence.size())
        return std::nullopt;
    if (!onCharacterBoundary(sentence, range.location) ||
        !onCharacterBoundary(sentence, range.end()))
        return std::nullopt;
    // Only trimmed characters come before the text in `selected`, so the first match is its true
    // offset: 1 for " luck".
    const qsizetype occurrence = selected.indexOf(trimmed);
    if (occurrence < 0)
        return std::nullopt;
    qint64 start = range.location + occurrence;
    qint64 end = start + trimmed.size();
    const qint64 trimmedStart = start;
    const qint64 trimmedEnd = end;
    // Both tests use the edges from before widening. In "It was pure serendipity", units 9 to 18
    // start inside "pure" (7 to 11) and end inside "serendipity" (12 to 23), which gives 7 to 23.
    // An edge that lies in no word stays where it is.
    for (const WordSegment& word : wordSegments(sentence)) {
        if (trimmedStart >= word.utf16Start && trimmedStart < word.utf16End)
            start = word.utf16Start;
        if (word.utf16Start < trimmedEnd && trimmedEnd <= word.utf16End) {
            end = word.utf16End;
            break;
        }
    }
    return sentence.mid(start, end - start);
}

} // namespace

std::optional<QString> promotableSelection(const QString& selected, const QString& sentence,
                                           TextRange range, const QString& targetLanguage,
                                           bool selectedByWord) {
    const QString trimmed = trimSelection(selected);
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!usesWordSpaces(targetLanguage) || !selectedByWord)
        return trimmed;
    return widenToWords(trimmed, selected, sentence, range).value_or(trimmed);
}

std::optional<PromotionCandidate> selectionCandidate(const QString& sentence, TextRange range,
                                                     const QString& targetLanguage,
                                                     bool selectedByWord) {
    if (range.length <= 0 || range.location < 0 || range.end() > sentence.size())
        return std::nullopt;
    const QString selected = sentence.mid(range.location, range.length);
    const std::optional<QString> promoted =
        promotableSelection(selected, sentence, range, targetLanguage, selectedByWord);
    if (!promoted)
        return std::nullopt;
    // Keeps the range as selected; just the text is widened.
    return PromotionCandidate{range, *promoted};
}

} // namespace tarvelo::host
