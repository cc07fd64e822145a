#include "platform/text_recognition/repairs/joined_words.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvelo::platform {
namespace {

// A gap this share of the line's median word gap is a word gap...
constexpr double wordGapShare = 0.75;
// ...when its letter gaps are also this many times narrower, plus a pixel.
constexpr double letterGapFactor = 2;
// Tesseract's box of the letter before a gap ends where its ink does, give or take this much
// (pixels); boxes further off belong to a misplaced stretch of the line.
constexpr double boxSlack = 1;

double lowerMedian(std::vector<int> values) {
    const auto middle = values.begin() + (values.size() - 1) / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double ninetiethPercentile(std::vector<int> values) {
    const auto at = values.begin() + (values.size() * 9) / 10;
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// The widest blank run after each symbol but the last: the one starting where its box ends
// or, with `byNextBox`, the one ending where the next symbol's box starts.
std::vector<std::optional<int>> gapsAfterSymbols(const InkLine& line, const LinePixels& ink,
                                                 bool byNextBox = false) {
    std::vector<std::optional<int>> gaps(line.symbols.size() - 1);
    for (const auto& [start, end] : ink.blankRuns()) {
        std::vector<double> distances;
        for (size_t i = 0; i + 1 < line.symbols.size(); ++i)
            distances.push_back(byNextBox ? std::abs(line.symbols[i + 1].ink.left() - end)
                                          : std::abs(line.symbols[i].ink.right() - start));
        const auto nearest = std::min_element(distances.begin(), distances.end());
        if (*nearest > boxSlack || std::count(distances.begin(), distances.end(), *nearest) > 1)
            continue;
        auto& gap = gaps[size_t(nearest - distances.begin())];
        gap = std::max(gap.value_or(0), end - start);
    }
    return gaps;
}

bool allLetters(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isLetter() || c == u'\'' || c == u'\u2019';
    });
}

// Whether `left` and `right`, the letters of a word either side of a gap in it, are one word
// of the language that is not two.
bool oneWord(QString left, QString right, const WordCheck& isWord) {
    while (!left.isEmpty() && !left.front().isLetter())
        left.remove(0, 1);
    while (!right.isEmpty() && !right.back().isLetter())
        right.chop(1);
    if (!allLetters(left) || !allLetters(right))
        return false;
    const auto word = [&](const QString& text) { return isWordOrPossessive(isWord, text); };
    return word(left + right) && !(word(left) && word(right));
}

} // namespace

void splitJoinedWords(InkLine& line, const LinePixels& ink, const WordCheck& isWord) {
    if (!ink.readable() || line.symbols.size() < 3)
        return;
    const std::vector<std::optional<int>> gaps = gapsAfterSymbols(line, ink);
    std::vector<int> wordGaps, letterGaps;
    for (size_t i = 0; i < gaps.size(); ++i) {
        if (gaps[i])
            (line.sameWord(i) ? letterGaps : wordGaps).push_back(*gaps[i]);
    }
    if (wordGaps.size() < 2 || letterGaps.size() < 2)
        return;
    const double wordGap = lowerMedian(wordGaps);
    // A word gap Tesseract kept where the box before it or the box after it says: the boxes
    // around are in place. Its box of a short word may end short of the word's ink.
    const std::vector<std::optional<int>> gapsBefore = gapsAfterSymbols(line, ink, true);
    const auto keptWordGap = [&](size_t i) {
        return std::max(gaps[i].value_or(0), gapsBefore[i].value_or(0)) >= wordGap * wordGapShare;
    };

    std::vector<size_t> splits;
    for (size_t i = 0; i < gaps.size(); ++i) {
        if (!gaps[i] || !line.sameWord(i))
            continue;
        const int gap = *gaps[i];
        std::vector<int> others = letterGaps;
        others.erase(std::find(others.begin(), others.end(), gap));
        if (gap < wordGap * wordGapShare || gap < letterGapFactor * lowerMedian(others) + 1 ||
            gap <= ninetiethPercentile(others))
            continue;
        const QString before = line.text.mid(line.symbols[i].start, 1);
        const QString after = line.text.mid(line.symbols[i + 1].start, 1);
        // Figures stand as wide as each other: a narrow 1 leaves a wide blank beside it.
        if (!before[0].isLetterOrNumber() || !after[0].isLetterOrNumber() ||
            (before[0].isDigit() && after[0].isDigit()))
            continue;
        // The word's own boxes, from the word before to the word after, must run in order and
        // the word gaps either side must sit where they say.
        size_t first = i, last = i + 1;
        while (first > 0 && line.sameWord(first - 1))
            --first;
        while (last + 1 < line.symbols.size() && line.sameWord(last))
            ++last;
        if ((first > 0 && !keptWordGap(first - 1)) ||
            (last + 1 < line.symbols.size() && !keptWordGap(last)))
            continue;
        const qsizetype start = line.symbols[first].start, end = line.symbols[last].end;
        const qsizetype at = line.symbols[i].end;
        if (oneWord(line.text.mid(start, at - start), line.text.mid(at, end - at), isWord))
            continue;
        const size_t from = first > 0 ? first - 1 : first;
        const size_t to = std::min(last + 2, line.symbols.size() - 1);
        bool ordered = true;
        for (size_t k = from; k < to; ++k) {
            const QRectF &box = line.symbols[k].ink, &next = line.symbols[k + 1].ink;
            ordered = ordered && box.left() < next.left() && box.right() < next.right();
        }
        if (ordered)
            splits.push_back(i);
    }
    for (auto split = splits.rbegin(); split != splits.rend(); ++split)
        line.insertSpaceAfter(*split);
}

} // namespace tarvelo::platform
