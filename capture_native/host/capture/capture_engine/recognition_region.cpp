#include "capture_native/host/capture/capture_engine/recognition_region.h"

#include "capture_native/host/capture/capture_engine/median.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::host {
namespace {

// Columns are told apart within this many pixels above and below the pointer.
constexpr int columnBand = 80;
// A blank vertical strip at least this wide (pixels, and share of the width) is a gutter.
constexpr int gutterPixels = 24;
constexpr double gutterShare = 0.025;
// A gap over the median gap by more than this share of the median row height ends the block.
constexpr double blockBreak = 1.5;
// A baseline pitch over the median pitch by more than this share of the median row height
// ends the paragraph.
constexpr double paragraphBreak = 0.6;
// A row counts as the pointer's within this share of the pitch.
constexpr double pointerReach = 0.5;
// Code points per row are estimated from a generous glyph width (share of the row height), so
// that the estimate errs towards more rows.
constexpr double glyphWidth = 0.55;

struct Column {
    int left;
    int right;
};

// The columns between the nearest gutters on either side of x.
Column pointerColumn(const std::vector<int>& ink, int x) {
    const int width = int(ink.size());
    const int gutter = std::max(gutterPixels, int(std::lround(gutterShare * width)));
    Column column{0, width};
    int blank = 0;
    for (int i = std::clamp(x, 0, width - 1); i >= 0; --i) {
        blank = ink[size_t(i)] == 0 ? blank + 1 : 0;
        if (blank >= gutter) {
            column.left = i + blank / 2;
            break;
        }
    }
    blank = 0;
    for (int i = std::clamp(x, 0, width - 1); i < width; ++i) {
        blank = ink[size_t(i)] == 0 ? blank + 1 : 0;
        if (blank >= gutter) {
            column.right = i - blank / 2 + 1;
            break;
        }
    }
    return column;
}

std::optional<size_t> pointerRow(const std::vector<TextRow>& rows, int y, double pitch) {
    std::optional<size_t> nearest;
    double distance = pointerReach * pitch;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double away = y < rows[i].top       ? rows[i].top - y
                            : y >= rows[i].bottom ? y - rows[i].bottom + 1
                                                  : 0;
        if (away <= distance) {
            distance = away;
            nearest = i;
        }
    }
    return nearest;
}

} // namespace

std::optional<RecognitionRegion> regionAroundPointer(const QImage& grey, QPoint pointer,
                                                     int reachCodePoints) {
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return std::nullopt;
    const int ground = groundLevel(grey);
    const Column column = pointerColumn(
        inkPerColumn(grey, ground, pointer.y() - columnBand, pointer.y() + columnBand),
        pointer.x());
    const std::vector<int> profile = inkPerRow(grey, ground, column.left, column.right);
    const std::vector<TextRow> rows = textRows(profile);
    if (rows.empty())
        return std::nullopt;
    const RowSpacing spacing = rowSpacing(rows);
    const double pitch = spacing.pitch > 0 ? spacing.pitch : spacing.height * 1.3;
    const auto at = pointerRow(rows, pointer.y(), pitch);
    if (!at)
        return std::nullopt;

    std::vector<int> baselines;
    for (const TextRow& row : rows)
        baselines.push_back(rowBaseline(profile, row));
    std::vector<double> baselinePitches;
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        baselinePitches.push_back(baselines[i + 1] - baselines[i]);
    const double paragraphPitch =
        median(baselinePitches).value_or(0) + paragraphBreak * spacing.height;
    const double blockGap = spacing.gap + blockBreak * spacing.height;
    // Whether row i + 1 is in the same block, and in the same paragraph, as row i.
    const auto sameBlock = [&](size_t i) { return rows[i + 1].top - rows[i].bottom <= blockGap; };
    const auto sameParagraph = [&](size_t i) {
        return sameBlock(i) && baselines[i + 1] - baselines[i] <= paragraphPitch;
    };

    // Rows needed for the reach, from the column's ink width.
    const std::vector<int> columnInk =
        inkPerColumn(grey, ground, rows.front().top, rows.back().bottom);
    int inkLeft = column.right, inkRight = column.left;
    for (int x = column.left; x < column.right; ++x) {
        if (columnInk[size_t(x)] > 0) {
            inkLeft = std::min(inkLeft, x);
            inkRight = std::max(inkRight, x + 1);
        }
    }
    const double perRow = std::max(1.0, (inkRight - inkLeft) / (glyphWidth * spacing.height));
    const size_t reach = size_t(std::ceil(reachCodePoints / perRow)) + 1;

    // The block, and the paragraph in it within the reach.
    size_t blockFirst = *at;
    while (blockFirst > 0 && sameBlock(blockFirst - 1))
        --blockFirst;
    size_t blockLast = *at;
    while (blockLast + 1 < rows.size() && sameBlock(blockLast))
        ++blockLast;
    size_t first = *at;
    while (first > 0 && *at - first < reach && sameParagraph(first - 1))
        --first;
    size_t last = *at;
    while (last + 1 < rows.size() && last - *at < reach && sameParagraph(last))
        ++last;

    RecognitionRegion region;
    region.rows.assign(rows.begin() + long(blockFirst), rows.begin() + long(blockLast) + 1);
    for (size_t i = blockFirst; i <= blockLast; ++i)
        region.startsParagraph.push_back(i == blockFirst || !sameParagraph(i - 1));
    region.first = first - blockFirst;
    region.last = last - blockFirst;
    // Rows with both ascenders and descenders show the text's size; many rows lack one.
    std::vector<int> heights;
    for (size_t i = first; i <= last; ++i)
        heights.push_back(rows[i].height());
    std::sort(heights.begin(), heights.end());
    region.textHeight = heights[(heights.size() * 3) / 4];

    const int pad = std::max(2, int(std::lround(spacing.height / 2)));
    // A wide margin at the sides: text right at an image's edge makes Tesseract see a quote
    // mark before it.
    const int margin = std::max(pad, int(std::lround(2 * spacing.height)));
    region.left = std::max(column.left, inkLeft - margin);
    region.right = std::min(column.right, inkRight + margin);
    // At the block's ends up to `pad`, but never past the middle of the gap to other ink.
    const int above = blockFirst > 0 ? rows[blockFirst].top - rows[blockFirst - 1].bottom : pad;
    const int below =
        blockLast + 1 < rows.size() ? rows[blockLast + 1].top - rows[blockLast].bottom : pad;
    region.blockTop = std::max(0, rows[blockFirst].top - std::min(pad, above / 2));
    region.blockBottom = std::min(grey.height(), rows[blockLast].bottom + std::min(pad, below / 2));
    return region;
}

RegionPart RecognitionRegion::part(size_t from, size_t to) const {
    RegionPart part;
    part.rows.assign(rows.begin() + long(from), rows.begin() + long(to) + 1);
    const int top =
        from == 0 ? blockTop : rows[from].top - (rows[from].top - rows[from - 1].bottom + 1) / 2;
    const int bottom = to + 1 == rows.size()
                           ? blockBottom
                           : rows[to].bottom + (rows[to + 1].top - rows[to].bottom) / 2;
    part.rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return part;
}

} // namespace tarvelo::host
