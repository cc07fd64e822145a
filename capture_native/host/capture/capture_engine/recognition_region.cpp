#include "capture_native/host/capture/capture_engine/recognition_region.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::host {
namespace {

// Columns are told apart within this many pixels above and below the pointer.
constexpr int columnBand = 80;
// A blank vertical strip at least this wide (pixels, and share of the width) is a gutter.
constexpr int gutterPixels = 24;
constexpr double gutterShare = 0.025;
// Gaps over the median gap by more than these shares of the median row height end the block
// and the paragraph.
constexpr double blockBreak = 1.5;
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
    const std::vector<TextRow> rows = textRows(inkPerRow(grey, ground, column.left, column.right));
    if (rows.empty())
        return std::nullopt;
    const RowSpacing spacing = rowSpacing(rows);
    const double pitch = spacing.pitch > 0 ? spacing.pitch : spacing.height * 1.3;
    const auto at = pointerRow(rows, pointer.y(), pitch);
    if (!at)
        return std::nullopt;

    const auto gapAfter = [&](size_t i) { return rows[i + 1].top - rows[i].bottom; };
    const double blockGap = spacing.gap + blockBreak * spacing.height;
    const double paragraphGap = spacing.gap + paragraphBreak * spacing.height;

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

    // Up and down: within the block, the reach, then on to the paragraph's end.
    size_t first = *at;
    for (size_t steps = 0; first > 0 && gapAfter(first - 1) <= blockGap; ++steps) {
        if (steps >= reach && gapAfter(first - 1) > paragraphGap)
            break;
        --first;
    }
    size_t last = *at;
    for (size_t steps = 0; last + 1 < rows.size() && gapAfter(last) <= blockGap; ++steps) {
        if (steps >= reach && gapAfter(last) > paragraphGap)
            break;
        ++last;
    }

    RecognitionRegion region;
    region.rows.assign(rows.begin() + long(first), rows.begin() + long(last) + 1);
    region.lineHeight = region.rows.size() > 1 ? rowSpacing(region.rows).pitch : pitch;
    const int pad = std::max(2, int(std::lround(spacing.height / 2)));
    const int above = first > 0 ? std::max(0, gapAfter(first - 1) / 2) : pad;
    const int below = last + 1 < rows.size() ? std::max(0, gapAfter(last) / 2) : pad;
    const int top = std::max(0, region.rows.front().top - std::min(pad, above));
    const int bottom = std::min(grey.height(), region.rows.back().bottom + std::min(pad, below));
    // A wide margin at the sides: text right at an image's edge makes Tesseract see a quote
    // mark before it.
    const int margin = std::max(pad, int(std::lround(2 * spacing.height)));
    region.rect = QRect(QPoint(std::max(column.left, inkLeft - margin), top),
                        QPoint(std::min(column.right, inkRight + margin) - 1, bottom - 1));
    return region;
}

} // namespace tarvelo::host
