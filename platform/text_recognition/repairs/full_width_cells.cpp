/*
 * Scans the line's symbols once from left to right, gathers adjoining full-width characters into
 * runs and rewrites their boxes in place. Only the boxes' left edges and widths change; text,
 * offsets and vertical extents stay.
 */
#include "platform/text_recognition/repairs/full_width_cells.h"

namespace tarvelo::platform {
namespace {

bool isFullWidth(const QString& text) {
    // A character outside the 16-bit range takes two units, so it ends a run, as does a mark still
    // in its ASCII form.
    if (text.size() != 1)
        return false;
    const char16_t unit = text.front().unicode();
    return (unit >= 0x3000 && unit <= 0x30FF) || (unit >= 0x3400 && unit <= 0x4DBF) ||
           (unit >= 0x4E00 && unit <= 0x9FFF) || (unit >= 0xF900 && unit <= 0xFAFF) ||
           (unit >= 0xFF01 && unit <= 0xFF60);
}

// Cells from the left of the run's first box to the right of its last, each as wide.
void spreadEvenly(std::vector<InkLine::Symbol>& symbols, size_t from, size_t to) {
    if (to - from < 2)
        return;
    const double left = symbols[from].ink.left();
    const double right = symbols[to - 1].ink.right();
    // Three boxes spanning 10 to 70 become cells 20 wide, starting at 10, 30 and 50.
    const double cell = (right - left) / double(to - from);
    for (size_t i = from; i < to; ++i) {
        QRectF& ink = symbols[i].ink;
        ink = QRectF(left + cell * double(i - from), ink.top(), cell, ink.height());
    }
}

} // namespace

void restoreFullWidthCells(InkLine& line) {
    std::vector<InkLine::Symbol>& symbols = line.symbols;
    const auto fullWidthAt = [&](size_t i) {
        return isFullWidth(line.text.mid(symbols[i].start, symbols[i].end - symbols[i].start));
    };
    size_t i = 0;
    while (i < symbols.size()) {
        if (!fullWidthAt(i)) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        // A space between two symbols parts their offsets, so the runs either side are spread
        // separately.
        while (end < symbols.size() && fullWidthAt(end) &&
               symbols[end].start == symbols[end - 1].end)
            ++end;
        spreadEvenly(symbols, i, end);
        i = end;
    }
}

} // namespace tarvelo::platform
