/*
 * Splits the pixels of a line's box into ink and background by the box's own grey levels, then
 * answers questions about columns, gaps and connected shapes. The constructor settles the box and
 * levels once, and the shape and column queries rest on isInk, which answers false outside the
 * box, so columns beyond it count as blank. The image is held by reference and must outlive the
 * object.
 */
#include "platform/text_recognition/line_pixels.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::platform {
namespace {

// Below this spread between background and darkest ink, a box holds no text worth repairing.
constexpr int minimumContrast = 60;

} // namespace

LinePixels::LinePixels(const QImage& grey, const InkLine& line)
    : _grey(grey)
    , _box(line.ink.toAlignedRect().intersected(grey.rect())) {
    // Returning here leaves _readable false, so no pixel counts as ink. The reads below take one
    // byte per pixel, which holds only for this format.
    if (_box.isEmpty() || grey.format() != QImage::Format_Grayscale8)
        return;
    std::vector<uchar> levels;
    for (int y = _box.top(); y <= _box.bottom(); ++y) {
        const uchar* row = grey.constScanLine(y);
        levels.insert(levels.end(), row + _box.left(), row + _box.right() + 1);
    }
    // The median level stands for the background, which works as long as ink covers less than half
    // of the box.
    const auto middle = levels.begin() + levels.size() / 2;
    std::nth_element(levels.begin(), middle, levels.end());
    const int background = *middle;
    const int darkest = *std::min_element(levels.begin(), levels.end());
    _readable = background - darkest >= minimumContrast;
    // With a background of 240 and a darkest level of 30 the threshold is 240 - 70 = 170: a pixel
    // of 169 is ink, one of 170 is not.
    _threshold = background - (background - darkest) / 3;
    _background = background;
}

int LinePixels::darkness(int x, int y) const {
    if (!_readable || !_box.contains(x, y))
        return 0;
    return std::max(0, _background - int(_grey.constScanLine(y)[x]));
}

bool LinePixels::isInk(int x, int y) const {
    return _readable && _box.contains(x, y) && _grey.constScanLine(y)[x] < _threshold;
}

int LinePixels::lowestInk(int x, int fromRow) const {
    for (int y = _box.bottom(); y >= std::max(fromRow, _box.top()); --y) {
        if (isInk(x, y))
            return y;
    }
    return -1;
}

int LinePixels::highestInk(int x) const {
    for (int y = _box.top(); y <= _box.bottom(); ++y) {
        if (isInk(x, y))
            return y;
    }
    return -1;
}

std::optional<std::pair<int, int>> LinePixels::inkRows(int left, int right) const {
    std::optional<std::pair<int, int>> rows;
    for (int x = left; x < right; ++x) {
        const int high = highestInk(x);
        if (high < 0)
            continue;
        // Column x has ink at `high`, so this finds at least that row and not -1.
        const int low = lowestInk(x, high);
        rows = rows ? std::pair{std::min(rows->first, high), std::max(rows->second, low)}
                    : std::pair{high, low};
    }
    return rows;
}

std::optional<std::pair<int, int>> LinePixels::inkRows(const QRectF& box) const {
    // Rounded outward so that partly covered columns count: a box from 10.4 to 13.2 gives columns
    // [10, 14).
    return inkRows(int(std::floor(box.left())), int(std::ceil(box.right())));
}

std::optional<std::pair<int, int>> LinePixels::firstInkRun(int from, int to) const {
    int start = from;
    while (start < to && highestInk(start) < 0)
        ++start;
    if (start >= to)
        return std::nullopt;
    // The run is cut at `to` even when the ink goes on past it.
    int end = start + 1;
    while (end < to && highestInk(end) >= 0)
        ++end;
    return std::pair{start, end};
}

std::vector<std::pair<int, int>> LinePixels::blankRuns() const {
    std::vector<std::pair<int, int>> runs;
    // -1 means no blank run is open; the box is clipped to the image, so no real column is
    // negative.
    int blankFrom = -1;
    bool inkSeen = false;
    for (int x = _box.left(); x <= _box.right(); ++x) {
        const bool ink = highestInk(x) >= 0;
        // A run is stored only once ink follows it, which leaves out both margins. Ink in columns
        // 5, 6 and 9 gives the one run [7, 9).
        if (ink && inkSeen && blankFrom >= 0)
            runs.emplace_back(blankFrom, x);
        if (ink) {
            inkSeen = true;
            blankFrom = -1;
        } else if (blankFrom < 0) {
            blankFrom = x;
        }
    }
    return runs;
}

bool LinePixels::everyShapeReaches(int left, int right, int row) const {
    left = std::max(left, _box.left());
    right = std::min(right, _box.right() + 1);
    // Covers the whole box and not just the columns asked about, because a shape is followed
    // wherever it leads inside the box.
    std::vector<bool> seen(size_t(_box.width()) * size_t(_box.height()), false);
    const auto index = [this](int x, int y) {
        return size_t(y - _box.top()) * size_t(_box.width()) + size_t(x - _box.left());
    };
    for (int x = left; x < right; ++x) {
        for (int y = _box.top(); y <= _box.bottom(); ++y) {
            if (!isInk(x, y) || seen[index(x, y)])
                continue;
            // The whole shape this pixel belongs to, eight ways connected.
            int lowest = y;
            std::vector<QPoint> pending{{x, y}};
            // Marked when pushed rather than when popped, so a pixel enters the list once and a
            // shape is filled once.
            seen[index(x, y)] = true;
            while (!pending.empty()) {
                const QPoint p = pending.back();
                pending.pop_back();
                lowest = std::max(lowest, p.y());
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x() + dx, ny = p.y() + dy;
                        if (isInk(nx, ny) && !seen[index(nx, ny)]) {
                            seen[index(nx, ny)] = true;
                            pending.emplace_back(nx, ny);
                        }
                    }
                }
            }
            // One short shape settles it: the dot of an "i" is a shape of its own and fails when
            // it ends above `row`.
            if (lowest < row)
                return false;
        }
    }
    return true;
}

} // namespace tarvelo::platform
