#include "platform/text_recognition/repairs/caret_bars.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::platform {
namespace {

// A caret is at most this share of the row's height wide, and at most 3 pixels.
constexpr double caretWidthShare = 0.12;
constexpr double widestCaret = 3;
// It reaches this share of the capital height above the baseline, and this share of the
// row's descent below it.
constexpr double caretTop = 0.85;
constexpr double caretBottom = 0.5;

bool readsAsBar(const QString& text) {
    static const QString bars = QStringLiteral("|lI1![]()/\\¦");
    return text.size() == 1 && bars.contains(text[0]);
}

bool isCaret(const InkLine& line, const InkLine::Symbol& symbol, const LinePixels& ink) {
    if (!readsAsBar(line.text.mid(symbol.start, symbol.end - symbol.start)))
        return false;
    const double height = line.row.height();
    if (symbol.ink.width() > std::min(widestCaret, std::max(1.5, caretWidthShare * height)) + 0.5)
        return false;
    // The stroke's own ink, column by column: its reach up and down.
    int top = -1, bottom = -1;
    for (int x = int(std::floor(symbol.ink.left())); x < int(std::ceil(symbol.ink.right())); ++x) {
        const int high = ink.highestInk(x);
        if (high < 0)
            continue;
        top = top < 0 ? high : std::min(top, high);
        bottom = std::max(bottom, ink.lowestInk(x, high));
    }
    if (top < 0)
        return false;
    const double capital = line.row.inkAscent > 0 ? line.row.inkAscent : line.row.ascent;
    return top <= line.row.baseline - caretTop * capital &&
           bottom >= line.row.baseline + caretBottom * line.row.descent;
}

} // namespace

void dropCaretBars(InkLine& line, const LinePixels& ink) {
    if (!ink.readable() || !line.row.known() || line.row.descent <= 0 || line.symbols.size() < 3)
        return;
    bool dropped = false;
    if (isCaret(line, line.symbols.back(), ink)) {
        line.removeSymbol(line.symbols.size() - 1);
        while (line.text.endsWith(u' '))
            line.text.chop(1);
        dropped = true;
    }
    if (isCaret(line, line.symbols.front(), ink)) {
        line.removeSymbol(0);
        dropped = true;
    }
    if (dropped)
        line.fitInkToSymbols();
}

} // namespace tarvelo::platform
