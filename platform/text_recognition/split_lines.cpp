#include "platform/text_recognition/split_lines.h"

#include "platform/text_recognition/line_pixels.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::platform {
namespace {

// Lines on one row overlap by at least this share of the lower line's height.
constexpr double sameRow = 0.5;
// Beside a line's ends, ink within this many capital heights that rises this share of the
// capital height from the baseline is a letter, not a mark.
constexpr double letterReach = 1.2;
constexpr double letterHeight = 0.6;
constexpr double solidInk = 0.6;

bool hasLetters(const InkLine& line) {
    return std::any_of(line.text.begin(), line.text.end(),
                       [](QChar c) { return c.isLetterOrNumber(); });
}

double rowHeight(const InkLine& line) {
    return line.row.known() ? line.row.height() : line.ink.height();
}

bool onOneRow(const InkLine& a, const InkLine& b) {
    const double overlap =
        std::min(a.ink.bottom(), b.ink.bottom()) - std::max(a.ink.top(), b.ink.top());
    return overlap >= sameRow * std::min(a.ink.height(), b.ink.height());
}

// Whether ink that stands as tall as a letter on the line's baseline lies just outside the line
// on the side `step` (-1 before its start, +1 after its end), clear of the other lines.
bool letterUnread(const InkLines& lines, const InkLine& line, const QImage& grey, int step) {
    if (!line.row.known() || !hasLetters(line))
        return false;
    const double capHeight = line.row.baseline - line.ink.top();
    if (capHeight <= 0)
        return false;
    const double reach = std::ceil(letterReach * capHeight);
    QRectF zone(step < 0 ? line.ink.left() - reach : line.ink.right(), line.ink.top(), reach,
                line.row.baseline - line.ink.top() + 1);
    zone = zone.intersected(QRectF(grey.rect()));
    for (const InkLine& other : lines) {
        if (&other != &line && other.ink.intersects(zone))
            return false;
    }
    InkLine widened = line;
    widened.ink = line.ink.united(zone);
    const LinePixels ink(grey, widened);
    if (!ink.readable())
        return false;
    const QRect area = zone.toAlignedRect();
    // A letter's stem is as dark as the line's darkest ink somewhere; the fringe of the line's
    // own first or last letter, which its box leaves out, is lighter and a column wide.
    int darkest = 0;
    const QRect own = line.ink.toAlignedRect().intersected(grey.rect());
    for (int y = own.top(); y <= own.bottom(); ++y) {
        for (int x = own.left(); x <= own.right(); ++x)
            darkest = std::max(darkest, ink.darkness(x, y));
    }
    const int outermost = step < 0 ? area.left() : area.right();
    for (int x = (step < 0 ? area.right() : area.left()) + step; step * (outermost - x) >= 0;
         x += step) {
        int top = -1, bottom = -1, dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (!ink.isInk(x, y))
                continue;
            top = top < 0 ? y : top;
            bottom = y;
            dark = std::max(dark, ink.darkness(x, y));
        }
        if (top >= 0 && bottom + 1 >= line.row.baseline - 1 &&
            bottom - top + 1 >= letterHeight * capHeight && dark >= solidInk * darkest)
            return true;
    }
    return false;
}

} // namespace

bool splitsALine(const InkLines& lines) {
    for (const InkLine& line : lines) {
        if (!hasLetters(line))
            continue;
        std::vector<const InkLine*> row;
        for (const InkLine& other : lines) {
            if (&other != &line && onOneRow(line, other) && other.ink.right() > line.ink.right())
                row.push_back(&other);
        }
        std::sort(row.begin(), row.end(),
                  [](const InkLine* a, const InkLine* b) { return a->ink.left() < b->ink.left(); });
        // Rightwards along the row while no gap is as wide as the row is high.
        double reach = line.ink.right();
        for (const InkLine* next : row) {
            if (next->ink.left() - reach >= rowHeight(line))
                break;
            if (hasLetters(*next) && next->ink.left() >= line.ink.right())
                return true;
            reach = std::max(reach, next->ink.right());
        }
    }
    return false;
}

bool stripLostText(const InkLines& lines, const QImage& grey) {
    if (std::none_of(lines.begin(), lines.end(), hasLetters) || splitsALine(lines))
        return true;
    return std::any_of(lines.begin(), lines.end(), [&](const InkLine& line) {
        return letterUnread(lines, line, grey, -1) || letterUnread(lines, line, grey, 1);
    });
}

} // namespace tarvelo::platform
