#include "platform/text_recognition/repairs/line_end_quotes.h"

#include "platform/text_recognition/line_pixels.h"
#include "platform/text_recognition/repairs/quote_marks.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvelo::platform {
namespace {

// Shares of the line's capital height: the widest blank between the last symbol and the mark,
// and between a double mark's strokes; the widest a stroke is drawn; the blank that must
// follow the mark (a word space at least); how far above the letters a mark may rise.
constexpr double markGap = 0.5;
constexpr double strokeGap = 0.35;
constexpr double strokeWidth = 0.4;
constexpr double blankAfterMark = 0.6;
constexpr double aboveLetters = 0.2;
// A stroke's ink starts above this share of the capital height over the baseline, ends above
// the next and is at least the last share tall: a quote mark hangs from the top of the row.
constexpr double strokeTop = 0.6;
constexpr double strokeBottom = 0.4;
constexpr double strokeLeastHeight = 0.15;

struct Stroke {
    int left = 0;
    int right = 0; // exclusive
    int top = 0;
    int bottom = 0; // exclusive
};

// The first run of ink columns in [from, to), or none.
std::optional<Stroke> nextStroke(const LinePixels& ink, int from, int to) {
    const auto run = ink.firstInkRun(from, to);
    if (!run)
        return std::nullopt;
    const auto [top, bottom] = *ink.inkRows(run->first, run->second);
    return Stroke{run->first, run->second, top, bottom + 1};
}

} // namespace

void restoreLineEndQuote(InkLine& line, const QImage& grey) {
    if (line.symbols.empty() || !line.row.known())
        return;
    const size_t last = line.symbols.size() - 1;
    if (isQuoteMark(line.symbolText(last)))
        return;
    const double capHeight = line.row.baseline - line.ink.top();
    if (capHeight <= 0)
        return;
    int from = int(std::ceil(line.symbols[last].ink.right()));
    // The image's edge is blank enough after the mark.
    const int searchEnd = std::min(
        grey.width(),
        from +
            int(std::ceil((markGap + 2 * strokeWidth + strokeGap + blankAfterMark) * capHeight)));
    InkLine widened = line;
    widened.ink.setRight(std::max(line.ink.right(), double(searchEnd)));
    widened.ink.setTop(line.ink.top() - aboveLetters * capHeight);
    const LinePixels ink(grey, widened);
    if (!ink.readable())
        return;
    // The symbol's fringe, lighter than Tesseract's box holds, is none of the mark.
    const int symbolEnd = from;
    while (from < searchEnd && ink.highestInk(from) >= 0)
        ++from;
    const auto isStroke = [&](const std::optional<Stroke>& stroke) {
        return stroke && stroke->right - stroke->left <= strokeWidth * capHeight &&
               stroke->top <= line.row.baseline - strokeTop * capHeight &&
               stroke->bottom <= line.row.baseline - strokeBottom * capHeight &&
               stroke->bottom - stroke->top >= strokeLeastHeight * capHeight;
    };
    const std::optional<Stroke> first = nextStroke(ink, from, searchEnd);
    if (!isStroke(first) || first->left - symbolEnd > markGap * capHeight)
        return;
    Stroke mark = *first;
    const std::optional<Stroke> second =
        nextStroke(ink, first->right, first->right + int(std::ceil(strokeGap * capHeight)));
    if (second && !isStroke(second))
        return;
    if (second)
        mark = {mark.left, second->right, std::min(mark.top, second->top),
                std::max(mark.bottom, second->bottom)};
    if (nextStroke(ink, mark.right, mark.right + int(std::ceil(blankAfterMark * capHeight))))
        return;
    // The mark rises as high as capitals: on a line of small letters alone it shows the
    // text's size.
    line.row.inkAscent = std::max(line.row.inkAscent, line.row.baseline - mark.top);
    line.appendToLastWord(
        second ? QStringLiteral("\"") : QStringLiteral("'"),
        QRectF(mark.left, mark.top, mark.right - mark.left, mark.bottom - mark.top));
}

} // namespace tarvelo::platform
