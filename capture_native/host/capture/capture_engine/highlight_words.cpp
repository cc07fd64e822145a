#include "capture_native/host/capture/capture_engine/highlight_words.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvelo::host {
namespace {

// As far from the band's colour as the fill reaches: nearer pixels are the band's.
constexpr double inkDistance = 50;
// A word space is at least this share of the band's height, and at least 2 pixels; letters
// of one word stand closer.
constexpr double spaceShare = 0.15;
constexpr int smallestSpace = 2;

bool isInk(QRgb pixel, const HighlightColor& band) {
    const double red = qRed(pixel) - band.red, green = qGreen(pixel) - band.green,
                 blue = qBlue(pixel) - band.blue;
    return std::sqrt(red * red + green * green + blue * blue) > inkDistance;
}

} // namespace

bool holdsOneWordOnly(const QImage& image, const QRect& rect, const HighlightColor& band) {
    const QRect box = rect & image.rect();
    if (box.isEmpty())
        return false;
    std::vector<bool> inkColumns(size_t(box.width()), false);
    std::vector<bool> inkRows(size_t(box.height()), false);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (isInk(image.pixel(x, y), band)) {
                inkColumns[size_t(x - box.left())] = true;
                inkRows[size_t(y - box.top())] = true;
            }
        }
    }
    const auto firstRow = std::find(inkRows.begin(), inkRows.end(), true);
    if (firstRow == inkRows.end())
        return false;
    const auto lastRow = std::find(inkRows.rbegin(), inkRows.rend(), true).base();
    if (std::find(firstRow, lastRow, false) != lastRow)
        return false; // rows of text apart
    const int space = std::max(smallestSpace, int(std::lround(spaceShare * box.height())));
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
