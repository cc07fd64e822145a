#include "platform/text_recognition/split_lines.h"

#include <algorithm>

namespace tarvelo::platform {
namespace {

// Lines on one row overlap by at least this share of the lower line's height.
constexpr double sameRow = 0.5;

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

bool stripLostText(const InkLines& lines) {
    return std::none_of(lines.begin(), lines.end(), hasLetters) || splitsALine(lines);
}

} // namespace tarvelo::platform
