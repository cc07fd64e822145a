#include "capture_native/host/capture/capture_engine/text_contrast.h"

#include "capture_native/host/capture/capture_engine/text_rows.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvelo::host {
namespace {

// Pixels this much darker than the ground are drawn, by text or anything else.
constexpr int drawnContrast = 16;
// The ink's level: this share of the drawn pixels is as dark or darker. Small text is mostly
// anti-aliased edges, the cores of its strokes are few.
constexpr double inkShare = 0.02;
// Text at least this far from its ground reads well as it is.
constexpr int clearContrast = 170;

} // namespace

QImage withTextContrast(const QImage& grey) {
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return grey;
    const int ground = groundLevel(grey);
    std::array<qint64, 256> counts{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++counts[line[x]];
    }
    qint64 drawn = 0;
    for (int level = 0; level < ground - drawnContrast; ++level)
        drawn += counts[size_t(level)];
    if (drawn == 0)
        return grey;
    int ink = 0;
    for (qint64 seen = 0; ink < ground; ++ink) {
        seen += counts[size_t(ink)];
        if (double(seen) >= inkShare * double(drawn))
            break;
    }
    if (ground - ink >= clearContrast)
        return grey;
    std::array<uchar, 256> stretched{};
    for (int level = 0; level < 256; ++level)
        stretched[size_t(level)] =
            uchar(std::clamp(int(std::lround(255.0 * (level - ink) / (ground - ink))), 0, 255));
    QImage result(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* from = grey.constScanLine(y);
        uchar* to = result.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            to[x] = stretched[from[x]];
    }
    return result;
}

} // namespace tarvelo::host
