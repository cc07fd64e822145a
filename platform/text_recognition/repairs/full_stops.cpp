#include "platform/text_recognition/repairs/full_stops.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvelo::platform {
namespace {

// Shares of the line's capital height: how far either side of its box a mark may lie (the
// boxes are rough), how high a mark may reach above the baseline, and how far back letters
// are looked at for their baseline.
constexpr double searchReach = 0.25;
constexpr double markHeight = 0.3;
constexpr double lettersReach = 2;
// Anti-aliased fringes are not ink (see LinePixels), so a full stop's ink ends on the baseline's
// row; a comma's reaches at least a row further even at 11 px.
constexpr double stopSlack = 0.5;
// Shares of the capital height: the widest blank between a line's last letter and its full
// stop (letter spacing, wider in loose text), the widest and the least tall a full stop is
// drawn, and the blank that must follow it (a word space at least).
constexpr double stopGap = 0.5;
constexpr double stopWidth = 0.4;
constexpr double stopLeastSize = 0.1;
constexpr double blankAfterStop = 0.6;
// Columns whose ink ends further below the line's baseline than this share of the capital
// height (a pixel at least) end in descenders, not on the baseline.
constexpr double descenderStart = 0.12;

struct Mark {
    int left = 0;
    int right = 0; // exclusive
};

// The one run of columns near [left, right) whose ink all lies low in the row, with a blank
// column between it and the letter before; none when there are none or several, or when it
// touches that letter (its foot or the mark could not be told apart).
std::optional<Mark> lowMark(const LinePixels& ink, int left, int right, int lowRow) {
    std::optional<Mark> found;
    bool inRun = false;
    for (int x = left; x < right; ++x) {
        const int top = ink.highestInk(x);
        const bool low = top >= lowRow;
        if (low && !inRun) {
            if (found)
                return std::nullopt;
            found = Mark{x, x + 1};
        } else if (low) {
            found->right = x + 1;
        }
        inRun = low;
    }
    if (found && ink.highestInk(found->left - 1) >= 0)
        return std::nullopt;
    return found;
}

// The most common bottom of the ink columns in [left, right) that end above `descenders`:
// the baseline most letters stand on, whatever the descenders of a "g" or "p" before the mark
// do. None when fewer than three columns count.
std::optional<int> lettersBaseline(const LinePixels& ink, int left, int right, double descenders) {
    QHash<int, int> counts;
    int columns = 0;
    for (int x = std::max(left, ink.box().left()); x < right; ++x) {
        const int lowest = ink.lowestInk(x, ink.box().top());
        if (lowest >= 0 && lowest + 1 <= descenders) {
            ++counts[lowest + 1];
            ++columns;
        }
    }
    if (columns < 3)
        return std::nullopt;
    const auto most = std::max_element(counts.begin(), counts.end());
    return most.key();
}

// The columns [left, right) of the first ink right of `from` and before `to`, or none.
std::optional<Mark> nextInk(const LinePixels& ink, int from, int to) {
    const auto run = ink.firstInkRun(from, to);
    return run ? std::optional<Mark>(Mark{run->first, run->second}) : std::nullopt;
}

// The ink of `line` reaching on to column `right` and down to its descenders: marks past the
// line's last box.
LinePixels inkPastLineEnd(const InkLine& line, const QImage& grey, int right) {
    InkLine widened = line;
    widened.ink.setRight(std::max(line.ink.right(), double(right)));
    widened.ink.setBottom(std::max(line.ink.bottom(), line.row.baseline + line.row.descent));
    return LinePixels(grey, widened);
}

} // namespace

void restoreLineEndStop(InkLine& line, const QImage& grey) {
    if (line.symbols.empty() || !line.row.known())
        return;
    const size_t last = line.symbols.size() - 1;
    const QString lastText = line.symbolText(last);
    // A sentence ends in its last word, or in the bracket or quote mark that closes it.
    const auto closes = [](QChar c) {
        return c.isLetterOrNumber() || c.category() == QChar::Punctuation_Close ||
               c.category() == QChar::Punctuation_FinalQuote || c == u'"' || c == u'\'';
    };
    if (lastText.isEmpty() || !closes(lastText.back()))
        return;
    const double capHeight = line.row.baseline - line.ink.top();
    if (capHeight <= 0)
        return;
    int from = int(std::ceil(line.symbols[last].ink.right()));
    const int searchEnd = from + int(std::ceil((stopGap + stopWidth + blankAfterStop) * capHeight));
    const LinePixels ink = inkPastLineEnd(line, grey, searchEnd);
    if (!ink.readable() || searchEnd > ink.box().right() + 1)
        return;
    // The letter's fringe, lighter than Tesseract's box holds, is none of the mark.
    const int letterEnd = from;
    while (from < searchEnd && ink.highestInk(from) >= 0)
        ++from;
    const std::optional<Mark> mark = nextInk(ink, from, searchEnd);
    if (!mark || mark->left - letterEnd > stopGap * capHeight ||
        mark->right - mark->left > stopWidth * capHeight ||
        nextInk(ink, mark->right, mark->right + int(std::ceil(blankAfterStop * capHeight))))
        return;
    const auto [top, lowest] = *ink.inkRows(mark->left, mark->right);
    const int bottom = lowest + 1;
    const bool onBaseline = top >= line.row.baseline - markHeight * capHeight &&
                            bottom <= line.row.baseline + stopSlack &&
                            bottom >= line.row.baseline - stopSlack - 1;
    if (!onBaseline || bottom - top < stopLeastSize * capHeight)
        return;
    line.appendToLastWord(QStringLiteral("."),
                          QRectF(mark->left, top, mark->right - mark->left, bottom - top));
}

void repairFullStops(InkLine& line, const LinePixels& lineInk, const QImage& grey) {
    if (!lineInk.readable() || !line.row.known() || line.symbols.empty())
        return;
    const double capHeight = line.row.baseline - line.ink.top();
    const int reach = int(std::ceil(searchReach * capHeight));
    const int lowRow = int(std::ceil(line.row.baseline - markHeight * capHeight));
    // The box of a comma that ends a line may lie on the letter before it, its ink past the
    // line's box, as far as a full stop after a line's last letter.
    const int lineEnd =
        int(std::ceil(line.symbols.back().ink.right() + (stopGap + stopWidth) * capHeight));
    const LinePixels lineEndInk = inkPastLineEnd(line, grey, lineEnd);
    for (size_t i = 1; i < line.symbols.size(); ++i) {
        const InkLine::Symbol& symbol = line.symbols[i];
        if (line.symbolText(i) != u",")
            continue;
        const bool last = i + 1 == line.symbols.size();
        const LinePixels& ink = last ? lineEndInk : lineInk;
        const std::optional<Mark> mark =
            lowMark(ink, int(std::floor(symbol.ink.left())) - reach,
                    last ? lineEnd : int(std::ceil(symbol.ink.right())) + reach, lowRow);
        if (!mark)
            continue;
        const std::optional<int> baseline =
            lettersBaseline(ink, mark->left - int(std::ceil(lettersReach * capHeight)), mark->left,
                            line.row.baseline + std::max(1.0, descenderStart * capHeight));
        if (!baseline)
            continue;
        int bottom = -1;
        for (int x = mark->left; x < mark->right; ++x)
            bottom = std::max(bottom, ink.lowestInk(x, lowRow) + 1);
        if (bottom <= *baseline + stopSlack)
            line.setSymbolText(i, QStringLiteral("."));
    }
}

} // namespace tarvelo::platform
