#pragma once

#include <vector>

namespace tarvelo::platform {

// Where one recognised row of text sits, in image pixels with y downward: its baseline under
// the middle of the line, how far the row's ascenders rise above it and its descenders fall
// below it, and how far its letters' ink does. Not known (both heights zero) when the
// recogniser gave no row attributes.
struct RowMetrics {
    double baseline = 0;
    double ascent = 0;
    double descent = 0;
    double inkAscent = 0;
    double inkDescent = 0;

    double height() const { return ascent + descent; }
    bool known() const { return ascent > 0 && descent >= 0; }
};

// The rows with every row of one text size given that size's median ascent and descent, so
// rows with and without descenders or capitals come out equally tall. A size is the median
// height of the rows not yet sized and every row within a factor of 1.5 of it; a heading
// twice the body's size keeps its own. The recogniser's estimates overshoot on small text, so
// a size rises no higher than the ink of half its rows and falls no lower than that of a
// quarter of them (many rows have no descender). Rows not known stay as they are.
std::vector<RowMetrics> equalisedRows(std::vector<RowMetrics> rows);

} // namespace tarvelo::platform
