#include "capture_native/host/capture/capture_engine/highlight_words.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvelo::host {
namespace {

// As far from the band's colour as the fill reaches: nearer pixels are the band's.
constexpr double inkDistance = 50;
// A word space is at least this share of the text's height, and at least 2 raster pixels;
// letters of one word stand closer (the raster blurs their gaps away).
constexpr double spaceShare = 0.18;
constexpr int smallestSpace = 2;

bool isInk(const HighlightRaster& raster, int column, int row, const HighlightColor& band) {
    const uint8_t* p = &raster.pixels[(size_t(row) * raster.width + column) * 4];
    const double red = p[0] - band.red, green = p[1] - band.green, blue = p[2] - band.blue;
    return std::sqrt(red * red + green * green + blue * blue) > inkDistance;
}

} // namespace

bool holdsOneWordOnly(const HighlightRaster& raster, int minColumn, int maxColumn, int minRow,
                      int maxRow, const HighlightColor& band) {
    std::vector<bool> inkColumns(size_t(maxColumn - minColumn + 1), false);
    std::vector<bool> inkRows(size_t(maxRow - minRow + 1), false);
    for (int row = minRow; row <= maxRow; ++row) {
        for (int column = minColumn; column <= maxColumn; ++column) {
            if (isInk(raster, column, row, band)) {
                inkColumns[size_t(column - minColumn)] = true;
                inkRows[size_t(row - minRow)] = true;
            }
        }
    }
    const auto firstRow = std::find(inkRows.begin(), inkRows.end(), true);
    if (firstRow == inkRows.end())
        return false;
    const auto lastRow = std::find(inkRows.rbegin(), inkRows.rend(), true).base();
    if (std::find(firstRow, lastRow, false) != lastRow)
        return false; // rows of text apart
    const int textHeight = int(lastRow - firstRow);
    const int space = std::max(smallestSpace, int(std::ceil(spaceShare * textHeight)));
    const auto first = std::find(inkColumns.begin(), inkColumns.end(), true);
    const auto last = std::find(inkColumns.rbegin(), inkColumns.rend(), true).base();
    int blank = 0;
    for (auto it = first; it != last; ++it) {
        blank = *it ? 0 : blank + 1;
        if (blank >= space)
            return false;
    }
    return true;
}

} // namespace tarvelo::host
