#include "platform/text_recognition/repairs/word_edges.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::platform {
namespace {

// A blank this share of the line's ascent wide, a pixel at least, ends a word's ink; the blanks
// between its letters are narrower.
constexpr double wordSpace = 0.25;

bool isLetterOrDigit(const InkLine& line, size_t i) {
    const QString text = line.symbolText(i);
    return text.size() == 1 && text[0].isLetterOrNumber();
}

} // namespace

void fitWordEdgesToInk(InkLine& line, const LinePixels& ink) {
    if (!ink.readable() || !line.row.known() || line.symbols.empty())
        return;
    const int space = std::max(2, int(std::lround(wordSpace * line.row.inkAscent)));
    const QRect box = ink.box();
    // Letters rise above the baseline; a link's underline below it runs through word spaces.
    const auto hasInk = [&](int x) {
        const int top = ink.highestInk(x);
        return top >= 0 && top < line.row.baseline - 1;
    };
    // The first column of a blank `space` wide, from x on towards `step`; the box's edge
    // past the last ink.
    const auto inkEnd = [&](int x, int step) {
        int blank = 0;
        for (; x >= box.left() && x <= box.right(); x += step) {
            blank = hasInk(x) ? 0 : blank + 1;
            if (blank == space)
                return x - step * (space - 1);
        }
        return step < 0 ? box.left() - 1 : box.right() + 1;
    };
    for (size_t i = 0; i < line.symbols.size(); ++i) {
        const bool first = i == 0 || !line.sameWord(i - 1);
        const bool last = i + 1 == line.symbols.size() || !line.sameWord(i);
        if (!isLetterOrDigit(line, i))
            continue;
        QRectF& symbol = line.symbols[i].ink;
        if (first) {
            const int start = inkEnd(int(std::floor(symbol.left())) - 1, -1) + 1;
            const double before = i > 0 ? line.symbols[i - 1].ink.right() : box.left();
            if (start < symbol.left() - 1 && start >= before)
                symbol.setLeft(start);
        }
        if (last) {
            const int end = inkEnd(int(std::ceil(symbol.right())), 1);
            const double after =
                i + 1 < line.symbols.size() ? line.symbols[i + 1].ink.left() : box.right() + 1;
            if (end > symbol.right() + 1 && end <= after)
                symbol.setRight(end);
        }
    }
}

} // namespace tarvelo::platform
