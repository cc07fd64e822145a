#include "platform/text_recognition/typographic_quotes.h"

#include <cmath>
#include <optional>

namespace tarvelo::platform {
namespace {

// The lean (how far the upper half's ink lies right of the lower half's, as a share of the
// mark's height) from which a mark is curly: straight marks stand within a few hundredths of
// upright.
constexpr double curlyLean = 0.06;
// A quote mark's ink lies above this share of the line's height over the baseline.
constexpr double markLow = 0.35;
// A mark fewer pixels high than this shows no shape to judge.
constexpr int judgedHeight = 4;

// The mark's ink: in its box and a pixel either side, above the feet of the letters beside it,
// whose ink a rough box may take in.
std::optional<double> leanOf(const LineInk& ink, const QRectF& box, const RowMetrics& row) {
    const int left = int(std::floor(box.left())) - 1;
    const int right = int(std::ceil(box.right())) + 1;
    const double lowest =
        row.known() ? std::min(box.bottom(), row.baseline - markLow * row.inkAscent) : box.bottom();
    int top = -1, bottom = -1;
    for (int y = int(std::floor(box.top())); y <= int(std::floor(lowest)); ++y) {
        for (int x = left; x < right; ++x) {
            if (ink.isInk(x, y)) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
    if (top < 0 || bottom - top + 1 < judgedHeight)
        return std::nullopt;
    const double middle = (top + bottom) / 2.0;
    double sumX[2] = {0, 0}, sum[2] = {0, 0};
    for (int y = top; y <= bottom; ++y) {
        if (y == middle)
            continue;
        const int half = y < middle ? 0 : 1;
        for (int x = left; x < right; ++x) {
            const int weight = ink.darkness(x, y);
            sumX[half] += double(weight) * x;
            sum[half] += weight;
        }
    }
    if (sum[0] <= 0 || sum[1] <= 0)
        return std::nullopt;
    return (sumX[0] / sum[0] - sumX[1] / sum[1]) / (bottom - top + 1);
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
        const auto lean = leanOf(ink, symbol.ink, line.row);
        if (!lean || *lean < curlyLean)
            continue;
        const bool opening = opensWord(line.text, symbol.start, symbol.end);
        const bool single = text == u"'";
        line.setSymbolText(
            i, QString(QChar(single ? (opening ? 0x2018 : 0x2019) : (opening ? 0x201C : 0x201D))));
    }
}

} // namespace tarvelo::platform
