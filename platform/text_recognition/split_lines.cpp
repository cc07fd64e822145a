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

bool sideBySide(const InkLine& a, const InkLine& b) {
    const double overlap =
        std::min(a.ink.bottom(), b.ink.bottom()) - std::max(a.ink.top(), b.ink.top());
    if (overlap < sameRow * std::min(a.ink.height(), b.ink.height()))
        return false;
    const InkLine& left = a.ink.left() <= b.ink.left() ? a : b;
    const InkLine& right = &left == &a ? b : a;
    const double gap = right.ink.left() - left.ink.right();
    return gap >= 0 && gap < std::max(rowHeight(a), rowHeight(b));
}

} // namespace

bool splitsALine(const InkLines& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t j = i + 1; j < lines.size(); ++j) {
            if (hasLetters(lines[i]) && hasLetters(lines[j]) && sideBySide(lines[i], lines[j]))
                return true;
        }
    }
    return false;
}

} // namespace tarvelo::platform
