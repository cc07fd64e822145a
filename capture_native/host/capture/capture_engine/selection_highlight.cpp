#include "capture_native/host/capture/capture_engine/selection_highlight.h"

#include "capture_native/host/capture/capture_engine/highlight_words.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvelo::host {
namespace {

constexpr int smallestRasterSide = 5;
constexpr int seedRadius = 3;
constexpr size_t seedCandidates = 3;
constexpr int backgroundGrid = 60;
constexpr double backgroundDistance = 26;
constexpr double fillTolerance = 50;
constexpr int smallestBand = 4;
constexpr double largestBandShare = 0.6;
// The ground's colour inside a band is letters' strokes: a few hundred raster pixels at most,
// none further from the pointer than this.
constexpr int largestStrokes = 400;
constexpr int strokeReach = 24;

using KeyCounts = std::array<int, 4096>;

int keyAt(const HighlightRaster& raster, int column, int row) {
    const uint8_t* p = &raster.pixels[(size_t(row) * raster.width + column) * 4];
    return (p[0] >> 4) | (p[1] & 0xF0) | ((p[2] & 0xF0) << 4);
}

HighlightColor colorOfKey(int key) {
    return {double((key & 0xF) * 16 + 8), double(((key >> 4) & 0xF) * 16 + 8),
            double(((key >> 8) & 0xF) * 16 + 8)};
}

// The keys counted, commonest first; of equal counts, the lowest key first.
std::vector<int> keysByCount(const KeyCounts& counts) {
    std::vector<int> keys;
    for (int key = 0; key < int(counts.size()); ++key) {
        if (counts[key] > 0)
            keys.push_back(key);
    }
    std::stable_sort(keys.begin(), keys.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    return keys;
}

std::optional<HighlightColor> commonest(const KeyCounts& counts) {
    const std::vector<int> keys = keysByCount(counts);
    return keys.empty() ? std::nullopt : std::optional(colorOfKey(keys.front()));
}

double distance(const HighlightColor& a, const HighlightColor& b) {
    return std::sqrt((a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
                     (a.blue - b.blue) * (a.blue - b.blue));
}

HighlightColor pixelColor(const HighlightRaster& raster, int column, int row) {
    const uint8_t* p = &raster.pixels[(size_t(row) * raster.width + column) * 4];
    return {double(p[0]), double(p[1]), double(p[2])};
}

// Calls `visit` with the column and row of each pixel of the raster in the square of `radius`
// around a pixel.
template <typename Visit>
void forEachNear(int column, int row, int radius, const HighlightRaster& raster, Visit visit) {
    for (int r = std::max(0, row - radius); r <= std::min(raster.height - 1, row + radius); ++r) {
        for (int c = std::max(0, column - radius); c <= std::min(raster.width - 1, column + radius);
             ++c)
            visit(c, r);
    }
}

KeyCounts keysNear(int column, int row, int radius, const HighlightRaster& raster) {
    KeyCounts counts{};
    forEachNear(column, row, radius, raster, [&](int c, int r) { ++counts[keyAt(raster, c, r)]; });
    return counts;
}

// The pixels within the fill tolerance of `seed` that connect through 4-neighbours to such
// pixels around the pointer, and their inclusive bounds (which hold the pointer's pixel).
struct BandFill {
    int count = 0;
    int minColumn = 0, maxColumn = 0, minRow = 0, maxRow = 0;
};

BandFill fillBand(const HighlightRaster& raster, int column, int row, const HighlightColor& seed,
                  std::vector<uint8_t>& visited) {
    const int width = raster.width;
    const int height = raster.height;
    std::fill(visited.begin(), visited.end(), uint8_t(0));
    // Not from the pointer's pixel alone: it often lies on a glyph's stroke inside the band.
    std::vector<std::pair<int, int>> stack{{column, row}};
    forEachNear(column, row, seedRadius, raster, [&](int c, int r) {
        if (distance(pixelColor(raster, c, r), seed) <= fillTolerance)
            stack.push_back({c, r});
    });
    BandFill band{0, column, column, row, row};
    while (!stack.empty()) {
        const auto [c, r] = stack.back();
        stack.pop_back();
        if (c < 0 || c >= width || r < 0 || r >= height || visited[size_t(r) * width + c])
            continue;
        visited[size_t(r) * width + c] = 1;
        if (distance(pixelColor(raster, c, r), seed) > fillTolerance)
            continue;
        ++band.count;
        band.minColumn = std::min(band.minColumn, c);
        band.maxColumn = std::max(band.maxColumn, c);
        band.minRow = std::min(band.minRow, r);
        band.maxRow = std::max(band.maxRow, r);
        stack.push_back({c + 1, r});
        stack.push_back({c - 1, r});
        stack.push_back({c, r + 1});
        stack.push_back({c, r - 1});
    }
    return band;
}

// Whether the ground-coloured pixels around the pointer, and all that connect to them through
// 4-neighbours in the ground's colour, stay within a letter's size: strokes of letters shut in
// by a band, not the open ground of a page.
bool groundIsStrokesOnly(const HighlightRaster& raster, int column, int row,
                         const HighlightColor& ground, std::vector<uint8_t>& visited) {
    std::vector<std::pair<int, int>> stack;
    forEachNear(column, row, seedRadius, raster, [&](int c, int r) {
        if (distance(pixelColor(raster, c, r), ground) <= fillTolerance)
            stack.push_back({c, r});
    });
    int count = 0;
    while (!stack.empty()) {
        const auto [c, r] = stack.back();
        stack.pop_back();
        if (c < 0 || c >= raster.width || r < 0 || r >= raster.height ||
            visited[size_t(r) * raster.width + c])
            continue;
        visited[size_t(r) * raster.width + c] = 1;
        if (distance(pixelColor(raster, c, r), ground) > fillTolerance)
            continue;
        if (++count > largestStrokes || std::abs(c - column) > strokeReach ||
            std::abs(r - row) > strokeReach)
            return false;
        stack.push_back({c + 1, r});
        stack.push_back({c - 1, r});
        stack.push_back({c, r + 1});
        stack.push_back({c, r - 1});
    }
    return true;
}

} // namespace

std::optional<HighlightRaster> rasterizeForHighlight(const QImage& image, int longestSide) {
    if (image.isNull())
        return std::nullopt;
    const int longest = std::max(image.width(), image.height());
    const double scale = longest > longestSide ? double(longestSide) / longest : 1.0;
    const int width = std::max(1, int(image.width() * scale));
    const int height = std::max(1, int(image.height() * scale));
    const QImage drawn =
        image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (drawn.isNull())
        return std::nullopt;
    HighlightRaster raster{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (int row = 0; row < height; ++row)
        std::copy_n(drawn.constScanLine(row), size_t(width) * 4,
                    raster.pixels.begin() + ptrdiff_t(row) * width * 4);
    return raster;
}

HighlightColor dominantBackgroundColor(const HighlightRaster& raster) {
    const int columnStep = raster.width >= backgroundGrid ? raster.width / backgroundGrid : 1;
    const int rowStep = raster.height >= backgroundGrid ? raster.height / backgroundGrid : 1;
    KeyCounts counts{};
    for (int row = 0; row < raster.height; row += rowStep) {
        for (int column = 0; column < raster.width; column += columnStep)
            ++counts[keyAt(raster, column, row)];
    }
    return commonest(counts).value_or(HighlightColor{255, 255, 255});
}

std::optional<QRectF> detectSelectionHighlight(const QImage& image, double cursorX,
                                               double cursorY) {
    const std::optional<HighlightRaster> raster = rasterizeForHighlight(image, highlightRasterSide);
    if (!raster)
        return std::nullopt;
    return detectSelectionHighlight(image, *raster, cursorX, cursorY);
}

std::optional<QRectF> detectSelectionHighlight(const QImage& image, const HighlightRaster& raster,
                                               double cursorX, double cursorY) {
    if (raster.width < smallestRasterSide || raster.height < smallestRasterSide)
        return std::nullopt;
    const int width = raster.width;
    const int height = raster.height;
    const int column = std::clamp(int(cursorX * width), 0, width - 1);
    const int row = std::clamp(int((1 - cursorY) * height), 0, height - 1);
    const HighlightColor background = dominantBackgroundColor(raster);
    // The colours around the pointer other than the page's ground seed the band; the ground's
    // own colour never does.
    std::vector<int> keys;
    bool groundNear = false;
    for (int key : keysByCount(keysNear(column, row, seedRadius, raster))) {
        if (distance(colorOfKey(key), background) <= backgroundDistance)
            groundNear = true;
        else
            keys.push_back(key);
    }
    // Where the page's ground shows around the pointer, the pointer is on plain text (there
    // the antialiased edges of small glyphs, light ones on a dark ground above all, can
    // outnumber the ground), unless that ground is no more than the strokes of letters drawn in
    // the ground's colour on a band, as white on a blue selection is.
    std::vector<uint8_t> visited(size_t(width) * height);
    if (groundNear && !groundIsStrokesOnly(raster, column, row, background, visited))
        return std::nullopt;

    // Inside a band, the edges blending its colour with the ink's can outnumber the band's own
    // pixels around the pointer as well; of the commonest colours there, the band's is the one
    // that spreads furthest.
    BandFill band{0, column, column, row, row};
    HighlightColor bandColor;
    for (size_t i = 0; i < std::min(keys.size(), seedCandidates); ++i) {
        const BandFill fill = fillBand(raster, column, row, colorOfKey(keys[i]), visited);
        if (fill.count > band.count) {
            band = fill;
            bandColor = colorOfKey(keys[i]);
        }
    }
    // A mark behind one word is the page's emphasis, not text the user chose to read.
    const double scaleX = double(image.width()) / width, scaleY = double(image.height()) / height;
    const QRect inImage = QRectF(band.minColumn * scaleX, band.minRow * scaleY,
                                 (band.maxColumn - band.minColumn + 1) * scaleX,
                                 (band.maxRow - band.minRow + 1) * scaleY)
                              .toAlignedRect()
                              .adjusted(2, 2, -2, -2);
    if (band.count > 0 && holdsOneWordOnly(image, inImage, bandColor))
        return std::nullopt;
    return highlightBandRect(band.count, band.minColumn, band.maxColumn, band.minRow, band.maxRow,
                             width, height);
}

std::optional<QRectF> highlightBandRect(int count, int minColumn, int maxColumn, int minRow,
                                        int maxRow, int width, int height) {
    const double share =
        double(maxColumn - minColumn + 1) * (maxRow - minRow + 1) / (double(width) * height);
    if (count < smallestBand || share >= largestBandShare || maxColumn - minColumn < 2 ||
        maxRow - minRow < 1)
        return std::nullopt;
    const double x = double(minColumn) / width;
    const double top = double(minRow) / height;
    const double bottom = double(maxRow + 1) / height;
    return QRectF(x, 1 - bottom, double(maxColumn + 1) / width - x, bottom - top);
}

} // namespace tarvelo::host
