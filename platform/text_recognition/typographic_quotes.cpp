#include "platform/text_recognition/typographic_quotes.h"

#include <cmath>
#include <optional>

namespace tarvelo::platform {
namespace {

// The lean (how far the upper half's ink lies right of the lower half's, as a share of the
// mark's height) from which a mark is curly, and the weight of the upper half over the lower
// one from which an upright mark is a comma's head over its tail; an upright straight mark
// leans no further back than `straightLean`.
constexpr double curlyLean = 0.05;
constexpr double headWeight = 2.15;
constexpr double straightLean = -0.03;

struct Shape {
    double lean = 0;
    double weight = 0; // upper half's ink over the lower half's
};

std::optional<Shape> shapeOf(const LineInk& ink, const QRectF& box) {
    const int left = int(std::floor(box.left())) - 1;
    const int right = int(std::ceil(box.right())) + 1;
    int top = -1, bottom = -1;
    for (int y = int(std::floor(box.top())); y <= int(std::ceil(box.bottom())); ++y) {
        for (int x = left; x < right; ++x) {
            if (ink.isInk(x, y)) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
    if (top < 0 || bottom == top)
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
    return Shape{(sumX[0] / sum[0] - sumX[1] / sum[1]) / (bottom - top + 1), sum[0] / sum[1]};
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

void restoreTypographicQuotes(InkLines& lines, const std::vector<LineInk>& inks) {
    double lean = 0, weight = 0;
    int marks = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        if (!inks[l].readable())
            continue;
        for (const InkLine::Symbol& symbol : lines[l].symbols) {
            if (!isStraightQuote(lines[l].text.mid(symbol.start, symbol.end - symbol.start)))
                continue;
            if (const auto shape = shapeOf(inks[l], symbol.ink)) {
                lean += shape->lean;
                weight += shape->weight;
                ++marks;
            }
        }
    }
    if (marks == 0)
        return;
    lean /= marks;
    weight /= marks;
    if (lean < curlyLean && (weight < headWeight || lean <= straightLean))
        return;
    for (InkLine& line : lines) {
        for (size_t i = 0; i < line.symbols.size(); ++i) {
            const InkLine::Symbol& symbol = line.symbols[i];
            const QString text = line.text.mid(symbol.start, symbol.end - symbol.start);
            if (!isStraightQuote(text))
                continue;
            const bool opening = opensWord(line.text, symbol.start, symbol.end);
            const bool single = text == u"'";
            line.setSymbolText(i, QString(QChar(single ? (opening ? 0x2018 : 0x2019)
                                                       : (opening ? 0x201C : 0x201D))));
        }
    }
}

} // namespace tarvelo::platform
