/*
 * Looks at each single space between two words and tries it one letter to the left, then one to
 * the right. Spelling decides first: a pair that already reads as two words is left alone. The ink
 * gaps then have to agree before the line is changed.
 */
#include "platform/text_recognition/misplaced_spaces.h"

namespace tarvelo::platform {
namespace {

// The letters of symbols [first, last] as one word, without the punctuation around them.
QString lettersOf(const InkLine& line, size_t first, size_t last) {
    QString word;
    for (size_t i = first; i <= last; ++i)
        word += line.symbolText(i);
    // Only the ends are trimmed, so an apostrophe inside a word stays.
    qsizetype start = 0, end = word.size();
    while (start < end && !word[start].isLetter())
        ++start;
    while (end > start && !word[end - 1].isLetter())
        --end;
    return word.mid(start, end - start);
}

// Symbol i + 1 must exist. The gap is negative where the two inks overlap.
double gapAfter(const InkLine& line, size_t i) {
    return line.symbols[i + 1].ink.left() - line.symbols[i].ink.right();
}

bool isLetter(const InkLine& line, size_t i) {
    const QString text = line.symbolText(i);
    return text.size() == 1 && text[0].isLetter();
}

} // namespace

void moveMisplacedSpaces(InkLine& line, const WordCheck& isWord) {
    // `split` is the last symbol of the first word; a side without letters fails the test.
    const auto words = [&](size_t first, size_t split, size_t last) {
        const QString before = lettersOf(line, first, split);
        const QString after = lettersOf(line, split + 1, last);
        return !before.isEmpty() && !after.isEmpty() && isWordOrPossessive(isWord, before) &&
               isWordOrPossessive(isWord, after);
    };
    for (size_t i = 0; i + 1 < line.symbols.size(); ++i) {
        if (line.sameWord(i) || line.text.mid(line.symbols[i].end, line.symbols[i + 1].start -
                                                                       line.symbols[i].end) != u" ")
            continue;
        size_t first = i, last = i + 1;
        while (first > 0 && line.sameWord(first - 1))
            --first;
        while (last + 1 < line.symbols.size() && line.sameWord(last))
            ++last;
        if (words(first, i, last))
            continue;
        const double gap = gapAfter(line, i);
        // In "As pecial" the space follows "s": the gap after "A" must be the wider one, and "A"
        // and "special" both words. `i > first` keeps the left word from being emptied.
        if (i > first && isLetter(line, i) && gapAfter(line, i - 1) > gap &&
            words(first, i - 1, last)) {
            line.joinWithNext(i);
            line.insertSpaceAfter(i - 1);
        } else if (i + 1 < last && isLetter(line, i + 1) && gapAfter(line, i + 1) > gap &&
                   words(first, i + 1, last)) {
            line.joinWithNext(i);
            line.insertSpaceAfter(i + 1);
            // The space now follows symbol i + 1; stepping over it keeps the loop from judging the
            // same space again.
            ++i;
        }
    }
}

} // namespace tarvelo::platform
