#pragma once

#include "capture_native/host/capture/capture_engine/highlight_color.h"

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

// Finding the coloured band of a text selection under the pointer, from the window's colours
// alone. Raster rows run from the top; the result is in the bottom-left normalised space.
namespace tarvelo::host {

// The window image redrawn to fit `longestSide`: red, green, blue, alpha (premultiplied)
// bytes, 4 × width per row.
struct HighlightRaster {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The band's bounding box when the pointer rests on one, also on a glyph inside it; none
// otherwise, none when the page's ground shows within 3 raster pixels of the pointer (but for
// letters in the ground's colour shut in by the band, as white text on a blue selection), and
// none for a band behind a single word (see holdsOneWordOnly).
std::optional<QRectF> detectSelectionHighlight(const QImage& image, double cursorX, double cursorY);

// The longest side of the raster the detection works on.
inline constexpr int highlightRasterSide = 900;

std::optional<HighlightRaster> rasterizeForHighlight(const QImage& image, int longestSide);

// The same, for one of many pointers on `image`: redrawing the image costs more than the rest,
// so `raster` (rasterizeForHighlight(image, highlightRasterSide)) is drawn once for all.
std::optional<QRectF> detectSelectionHighlight(const QImage& image, const HighlightRaster& raster,
                                               double cursorX, double cursorY);

// The found band's rectangle, from its pixel count and its inclusive column and row bounds;
// none when the band is too small, too thin, too flat or covers most of the raster.
std::optional<QRectF> highlightBandRect(int count, int minColumn, int maxColumn, int minRow,
                                        int maxRow, int width, int height);

// The commonest colour on a grid of about 60 x 60 samples.
HighlightColor dominantBackgroundColor(const HighlightRaster& raster);

} // namespace tarvelo::host
