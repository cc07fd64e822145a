#include "platform/text_recognition/repairs/dashes.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace tarvelo::platform {
namespace {

// Lengths of a bar, as shares of the line's height above the baseline, from which it is an en
// dash and an em dash.
constexpr double enDash = 0.44;
constexpr double emDash = 1.02;

bool isDash(const QString& text) {
    return text == u"-" || text == QChar(0x2013) || text == QChar(0x2014);
}

// Whether column x holds ink in the bar's rows [top, bottom] and none elsewhere in the line
// but for the row either side of them, where the bar's blur may count as ink. A letter's arm
// beside the bar at the next row up (the middle arm of an F) is not the bar's.
bool barOnly(const LinePixels& ink, int x, int top, int bottom) {
    bool inBar = false;
    for (int y = ink.box().top(); y <= ink.box().bottom(); ++y) {
        if (!ink.isInk(x, y))
            continue;
        if (y < top - 1 || y > bottom + 1)
            return false;
        inBar = inBar || (y >= top && y <= bottom);
    }
    return inBar;
}

// The bar's length by how much ink its columns [left, right] hold within rows [top, bottom]:
// anti-aliased end columns, and a column the bar shares with the blur of a letter beside it,
// count only as far as they are dark.
double barLength(const LinePixels& ink, int left, int right, int top, int bottom) {
    std::vector<int> columns;
    for (int x = left; x <= right; ++x) {
        int darkest = 0;
        for (int y = top; y <= bottom; ++y)
            darkest = std::max(darkest, ink.darkness(x, y));
        columns.push_back(darkest);
    }
    const int full = *std::max_element(columns.begin(), columns.end());
    return full > 0 ? std::accumulate(columns.begin(), columns.end(), 0.0) / full : 0;
}

} // namespace

void restoreDashes(InkLine& line, const LinePixels& ink) {
    if (!ink.readable() || !line.row.known() || line.row.inkAscent <= 0)
        return;
    for (size_t i = 0; i < line.symbols.size(); ++i) {
        const InkLine::Symbol& symbol = line.symbols[i];
        if (!isDash(line.symbolText(i)))
            continue;
        // The bar is the run of ink at the symbol's height in its middle column; other ink in
        // that column (a link's underline below it) is no part of it.
        const int middle = int(std::lround(symbol.ink.center().x()));
        const int height = int(std::lround(symbol.ink.center().y()));
        int top = -1, bottom = -1;
        for (int y = ink.box().top(); y <= ink.box().bottom(); ++y) {
            if (!ink.isInk(middle, y))
                continue;
            int end = y;
            while (end + 1 <= ink.box().bottom() && ink.isInk(middle, end + 1))
                ++end;
            const auto away = [&](int from, int to) {
                return height < from ? from - height : height > to ? height - to : 0;
            };
            if (top < 0 || away(y, end) < away(top, bottom)) {
                top = y;
                bottom = end;
            }
            y = end;
        }
        if (top < 0 || !barOnly(ink, middle, top, bottom))
            continue;
        int left = middle, right = middle;
        while (barOnly(ink, left - 1, top, bottom))
            --left;
        while (barOnly(ink, right + 1, top, bottom))
            ++right;
        const double length = barLength(ink, left, right, top - 1, bottom + 1) / line.row.inkAscent;
        const QString mark = length >= emDash   ? QString(QChar(0x2014))
                             : length >= enDash ? QString(QChar(0x2013))
                                                : QStringLiteral("-");
        line.setSymbolText(i, mark);
    }
}

} // namespace tarvelo::platform
