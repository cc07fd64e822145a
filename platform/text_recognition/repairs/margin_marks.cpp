#include "platform/text_recognition/repairs/margin_marks.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::platform {
namespace {

// Lines start at one place when their left edges lie within this share of the line's height.
constexpr double sameEdge = 0.25;

bool hasLetters(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// How many symbols the line's first word has when it is a mark standing apart from the next
// word; 0 otherwise.
size_t leadingMark(const InkLine& line) {
    size_t count = 1;
    while (count < line.symbols.size() && line.sameWord(count - 1))
        ++count;
    if (count == line.symbols.size())
        return 0;
    const QString mark = line.text.left(line.symbols[count - 1].end);
    if (hasLetters(mark) || line.symbols[count].ink.left() <= line.symbols[count - 1].ink.right())
        return 0;
    return count;
}

size_t linesStartingAt(const InkLines& lines, size_t except, double x, double tolerance) {
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const InkLine& line) {
        return &line != &lines[except] && !line.symbols.empty() &&
               std::abs(line.ink.left() - x) <= tolerance;
    }));
}

} // namespace

void dropMarginMarks(InkLines& lines) {
    std::vector<size_t> marks(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const InkLine& line = lines[i];
        const size_t mark = leadingMark(line);
        if (mark == 0 || !hasLetters(line.text))
            continue;
        const double tolerance =
            sameEdge * (line.row.known() ? line.row.height() : line.ink.height());
        const double edge = line.symbols[mark].ink.left();
        if (linesStartingAt(lines, i, edge, tolerance) > 0 &&
            linesStartingAt(lines, i, line.ink.left(), tolerance) == 0)
            marks[i] = mark;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (marks[i] == 0)
            continue;
        for (size_t k = 0; k < marks[i]; ++k)
            lines[i].removeSymbol(0);
        lines[i].fitInkToSymbols();
    }
}

} // namespace tarvelo::platform
