#include "platform/text_recognition/typographic_quotes.h"

#include <cmath>
#include <optional>
#include <vector>

namespace tarvelo::platform {
namespace {

// The lean (how far the upper half's ink lies right of the lower half's, as a share of the
// mark's height) from which a mark is curly: straight marks stand within a few hundredths of
// upright.
constexpr double curlyLean = 0.06;
// Some faces draw the curly mark upright, a round head over a thin tail: its upper half holds
// this many times the ink of its lower half or more. A straight mark, a wedge at most, holds
// less than 1.8 times.
constexpr double curlyTaper = 1.85;
// A quote mark's ink lies above this share of the line's height over the baseline.
constexpr double markLow = 0.35;
// A mark fewer pixels high than this shows no shape to judge.
constexpr int judgedHeight = 4;

struct MarkShape {
    double lean = 0;
    double taper = 0; // the upper half's ink over the lower half's
};

// The mark's ink: the shapes in its box and a pixel either side that end above the feet of
// the letters beside it. A letter a rough box takes in reaches further down and is left out.
std::optional<MarkShape> shapeOf(const LineInk& ink, const QRectF& box, const RowMetrics& row) {
    const int left = int(std::floor(box.left())) - 1;
    const int right = int(std::ceil(box.right())) + 1;
    const int top = int(std::floor(box.top()));
    // Down to where the letters' feet begin: a mark ends above it, a letter reaches it.
    const double lowest = row.known() ? row.baseline - markLow * row.inkAscent : box.bottom() + 2;
    const int bottom = int(std::floor(lowest)) + 1; // exclusive
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // Shapes, eight ways connected, by flood fill; -1 marks a shape that reaches the bottom.
    std::vector<int> shape(size_t(width * height), 0);
    const auto at = [&](int x, int y) -> int& {
        return shape[size_t((y - top) * width + x - left)];
    };
    int shapes = 0;
    std::vector<bool> reachesBottom{false};
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (!ink.isInk(x, y) || at(x, y) != 0)
                continue;
            reachesBottom.push_back(false);
            const int id = ++shapes;
            std::vector<QPoint> stack{{x, y}};
            at(x, y) = id;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                reachesBottom[size_t(id)] = reachesBottom[size_t(id)] || p.y() == bottom - 1;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x() + dx, ny = p.y() + dy;
                        if (nx < left || nx >= right || ny < top || ny >= bottom ||
                            at(nx, ny) != 0 || !ink.isInk(nx, ny))
                            continue;
                        at(nx, ny) = id;
                        stack.push_back({nx, ny});
                    }
                }
            }
        }
    }
    const auto isMark = [&](int x, int y) {
        const int id = at(x, y);
        return id > 0 && !reachesBottom[size_t(id)];
    };
    int markTop = -1, markBottom = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (isMark(x, y)) {
                markTop = markTop < 0 ? y : markTop;
                markBottom = y;
            }
        }
    }
    if (markTop < 0 || markBottom - markTop + 1 < judgedHeight)
        return std::nullopt;
    // The mark's pixels and the anti-aliased fringe beside them weigh by their darkness.
    const auto nearMark = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (x + dx >= left && x + dx < right && isMark(x + dx, y))
                return true;
        }
        return false;
    };
    const double middle = (markTop + markBottom) / 2.0;
    double sumX[2] = {0, 0}, sum[2] = {0, 0};
    for (int y = markTop; y <= markBottom; ++y) {
        if (y == middle)
            continue;
        const int half = y < middle ? 0 : 1;
        for (int x = left; x < right; ++x) {
            if (!nearMark(x, y))
                continue;
            const int weight = ink.darkness(x, y);
            sumX[half] += double(weight) * x;
            sum[half] += weight;
        }
    }
    if (sum[0] <= 0 || sum[1] <= 0)
        return std::nullopt;
    return MarkShape{(sumX[0] / sum[0] - sumX[1] / sum[1]) / (markBottom - markTop + 1),
                     sum[0] / sum[1]};
}

bool isStraightQuote(const QString& text) {
    return text == u"'" || text == u"\"";
}

// Whether the mark at [start, end) of `text` opens a word: nothing or a space or an opening
// bracket before it, a letter or digit after.
bool opensWord(const QString& text, qsizetype start, qsizetype end) {
    const bool before = start == 0 || text[start - 1].isSpace() ||
                        text[start - 1].category() == QChar::Punctuation_Open;
    return before && end < text.size() && text[end].isLetterOrNumber();
}

} // namespace

void restoreTypographicQuotes(InkLine& line, const LineInk& ink) {
    if (!ink.readable())
        return;
    for (size_t i = 0; i < line.symbols.size(); ++i) {
        const InkLine::Symbol& symbol = line.symbols[i];
        const QString text = line.text.mid(symbol.start, symbol.end - symbol.start);
        if (!isStraightQuote(text))
            continue;
        const auto shape = shapeOf(ink, symbol.ink, line.row);
        if (!shape || (shape->lean < curlyLean && shape->taper < curlyTaper))
            continue;
        const bool opening = opensWord(line.text, symbol.start, symbol.end);
        const bool single = text == u"'";
        line.setSymbolText(
            i, QString(QChar(single ? (opening ? 0x2018 : 0x2019) : (opening ? 0x201C : 0x201D))));
    }
}

} // namespace tarvelo::platform
