#include "capture_native/host/capture/capture_engine/character_grid.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::host {
namespace {

// A fixed-width face's advance is about 0.6 em, and a row of ink (ascender to descender) from
// a little less to a little more than an em (a terminal rounds its cells up to whole pixels):
// cells are looked for between these shares of the row height.
constexpr double narrowestCell = 0.35;
constexpr double widestCell = 1.0;
constexpr double cellStep = 1.0 / 16;
constexpr double phaseStep = 0.25;
// On a grid the columns between cells hold hardly any ink (an underline, a touching m or w):
// less than this share of the ink of an average column (a few hundredths in a terminal, a
// tenth or so in a wide face). Between glyphs of a proportional face, set at their own widths
// row by row, no grid finds less than about three quarters.
constexpr double boundaryInk = 0.3;
// The grid is told by at least this many rows and this many cells of ink.
constexpr int leastRows = 2;
constexpr double leastCells = 24;

// A grid of cells twice as wide fits as well: the narrowest within this much of the best is
// the face's.
constexpr double harmonicSlack = 0.05;

struct Grid {
    double cell = 0;
    double score = 1e9;
};

} // namespace

std::optional<double> characterCellWidth(const QImage& grey, int ground,
                                         const std::vector<TextRow>& rows, int left, int right,
                                         double textHeight) {
    left = std::clamp(left, 0, grey.width());
    right = std::clamp(right, left, grey.width());
    if (int(rows.size()) < leastRows || textHeight <= 0)
        return std::nullopt;
    std::vector<double> ink(size_t(right - left), 0);
    for (const TextRow& row : rows) {
        const std::vector<int> columns = inkPerColumn(grey, ground, row.top, row.bottom);
        for (int x = left; x < right; ++x)
            ink[size_t(x - left)] += columns[size_t(x)];
    }
    const auto first = std::find_if(ink.begin(), ink.end(), [](double v) { return v > 0; });
    if (first == ink.end())
        return std::nullopt;
    const auto last = std::find_if(ink.rbegin(), ink.rend(), [](double v) { return v > 0; });
    const int from = int(first - ink.begin()), to = int(ink.rend() - last);
    double total = 0;
    for (int x = from; x < to; ++x)
        total += ink[size_t(x)];
    const double mean = total / (to - from);
    std::vector<Grid> grids;
    for (double cell = narrowestCell * textHeight; cell <= widestCell * textHeight;
         cell += cellStep) {
        if ((to - from) / cell < leastCells)
            break;
        Grid grid{cell};
        for (double phase = 0; phase < cell; phase += phaseStep) {
            double boundary = 0;
            int count = 0;
            for (double x = from + phase; x < to; x += cell, ++count)
                boundary += ink[size_t(x)];
            grid.score = std::min(grid.score, boundary / (count * mean));
        }
        grids.push_back(grid);
    }
    const auto best = std::min_element(
        grids.begin(), grids.end(), [](const Grid& a, const Grid& b) { return a.score < b.score; });
    if (best == grids.end() || best->score >= boundaryInk)
        return std::nullopt;
    const auto face = std::find_if(grids.begin(), grids.end(), [&best](const Grid& grid) {
        return grid.score <= best->score + harmonicSlack;
    });
    return face->cell;
}

} // namespace tarvelo::host
