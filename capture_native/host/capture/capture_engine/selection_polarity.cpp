#include "capture_native/host/capture/capture_engine/selection_polarity.h"

#include "capture_native/host/capture/capture_engine/selection_highlight.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tarvelo::host {
namespace {

// A pixel this near the band's colour is the band's.
constexpr double bandTolerance = 30;
// Text on a band stands at least this far from its colour.
constexpr double leastTextContrast = 60;
constexpr int groundGrid = 64;
// A letter hides the band's end by at most a stroke: this many pixels, seen from this many
// rows above and below.
constexpr int edgeReach = 4;
constexpr size_t edgeRows = 8;

double distance(QRgb a, QRgb b) {
    const double red = qRed(a) - qRed(b), green = qGreen(a) - qGreen(b), blue = qBlue(a) - qBlue(b);
    return std::sqrt(red * red + green * green + blue * blue);
}

QRgb commonest(const std::map<QRgb, int>& counts, QRgb fallback) {
    QRgb found = fallback;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            found = colour;
            most = count;
        }
    }
    return found;
}

QRgb mix(QRgb from, QRgb to, double t) {
    const auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return qRgb(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                channel(qBlue(from), qBlue(to)));
}

} // namespace

QImage withSelectionInPagePolarity(const QImage& image, double cursorX, double cursorY) {
    const std::optional<QRectF> found = detectSelectionHighlight(image, cursorX, cursorY);
    if (!found)
        return image;
    QImage page = image.convertToFormat(QImage::Format_RGB32);
    const QRect band =
        QRectF(found->x() * page.width(), (1.0 - found->y() - found->height()) * page.height(),
               found->width() * page.width(), found->height() * page.height())
            .toAlignedRect()
            .adjusted(-2, -2, 2, 2) &
        page.rect();
    std::map<QRgb, int> bandCounts, groundCounts;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = band.left(); x <= band.right(); ++x)
            ++bandCounts[line[x] | 0xFF000000u];
    }
    const int columnStep = std::max(1, page.width() / groundGrid);
    const int rowStep = std::max(1, page.height() / groundGrid);
    for (int y = 0; y < page.height(); y += rowStep) {
        for (int x = 0; x < page.width(); x += columnStep) {
            if (!band.contains(x, y))
                ++groundCounts[page.pixel(x, y)];
        }
    }
    const QRgb bandColour = commonest(bandCounts, qRgb(0, 0, 0));
    const QRgb ground = commonest(groundCounts, qRgb(255, 255, 255));
    const QRgb ink = qGray(ground) >= 128 ? qRgb(24, 24, 24) : qRgb(222, 222, 218);

    // Row by row, the stretch from the band's first pixel to its last.
    std::vector<std::pair<int, int>> spans(size_t(band.height()), {-1, -1});
    double textContrast = leastTextContrast;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        auto& [left, right] = spans[size_t(y - band.top())];
        for (int x = band.left(); x <= band.right(); ++x) {
            if (distance(line[x], bandColour) <= bandTolerance) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        for (int x = left; left >= 0 && x <= right; ++x)
            textContrast = std::max(textContrast, distance(line[x], bandColour));
    }
    // Where a letter touches the band's end, the row's first or last band pixel lies inside
    // the band; the rows around it show where the band really ends.
    std::vector<std::pair<int, int>> edges = spans;
    for (size_t i = 0; i < spans.size(); ++i) {
        auto& [left, right] = edges[i];
        if (left < 0)
            continue;
        for (size_t j = i > edgeRows ? i - edgeRows : 0;
             j < std::min(spans.size(), i + edgeRows + 1); ++j) {
            const auto [otherLeft, otherRight] = spans[j];
            if (otherLeft >= 0 && otherLeft < left && otherLeft >= left - edgeReach)
                left = otherLeft;
            if (otherLeft >= 0 && otherRight > right && otherRight <= right + edgeReach)
                right = otherRight;
        }
    }
    for (int y = band.top(); y <= band.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        const auto [left, right] = edges[size_t(y - band.top())];
        for (int x = left; left >= 0 && x <= right; ++x)
            line[x] = mix(ground, ink, std::min(1.0, distance(line[x], bandColour) / textContrast));
    }
    return page;
}

} // namespace tarvelo::host
