#pragma once

#include "platform/text_recognition/ink_line.h"

#include <QImage>
#include <QRect>
#include <optional>
#include <vector>

namespace tarvelo::platform {

// The pixels of one recognised line's ink box in the grey, dark-on-light image it was
// recognised in, each ink or background by the line's own contrast. Anti-aliased fringes
// lighter than a third of the way from the background to the darkest ink are background, so
// thin strokes count but blur between letters does not. Borrows the image.
class LinePixels {
public:
    LinePixels(const QImage& grey, const InkLine& line);

    // Whether the box holds text at all: too little contrast and every pixel is background.
    bool readable() const { return _readable; }
    // The line's ink box in image pixels, clipped to the image.
    QRect box() const { return _box; }

    bool isInk(int x, int y) const;
    // How much darker than the background the pixel is (0 outside the box or when lighter).
    int darkness(int x, int y) const;
    // The lowest ink row of column x below `fromRow` (inclusive), or -1 when it has none.
    int lowestInk(int x, int fromRow) const;
    // The highest ink row of column x, or -1 when it has none.
    int highestInk(int x) const;
    // The highest and lowest ink rows of columns [left, right), measured down from each
    // column's highest ink; none when those columns hold no ink.
    std::optional<std::pair<int, int>> inkRows(int left, int right) const;
    // The same for the columns a symbol's box spans.
    std::optional<std::pair<int, int>> inkRows(const QRectF& box) const;
    // The first run of columns with ink in [from, to), as a [start, end) pair; none without.
    std::optional<std::pair<int, int>> firstInkRun(int from, int to) const;
    // Runs of columns without ink between the box's first and last ink columns, as
    // [start, end) pairs left to right.
    std::vector<std::pair<int, int>> blankRuns() const;
    // Whether every shape (eight ways connected ink) with ink in columns [left, right) reaches
    // down to row `row`; true when those columns hold no ink.
    bool everyShapeReaches(int left, int right, int row) const;

private:
    const QImage& _grey;
    QRect _box;
    int _threshold = 0;
    int _background = 0;
    bool _readable = false;
};

} // namespace tarvelo::platform
