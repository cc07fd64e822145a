#include "capture_native/host/capture/capture_engine/paragraph_edges.h"

#include <algorithm>

namespace tarvelo::host {
namespace {

// Words further apart than this share of the row height are apart: a side bar's entry beside
// the text, not the text's own words.
constexpr double apartWords = 2;

size_t rowOf(const platform::InkLine& line, const BlockRows& block) {
    return rowNearest(block.rows, line.ink.center().y());
}

// A run of a line's symbols [first, last] whose neighbours stand no further apart than
// `apartWords` of the row's height, and the pixels it spans.
struct Stretch {
    const platform::InkLine* line = nullptr;
    size_t first = 0;
    size_t last = 0;
    double left = 0;
    double right = 0;

    QString text() const {
        const qsizetype start = line->symbols[first].start;
        return line->text.mid(start, line->symbols[last].end - start);
    }
};

std::vector<Stretch> stretchesOfRow(const platform::InkLines& lines, const BlockRows& block,
                                    size_t row) {
    const double apart = apartWords * block.rows[row].height();
    std::vector<Stretch> stretches;
    for (const platform::InkLine& line : lines) {
        if (line.symbols.empty() || rowOf(line, block) != row)
            continue;
        Stretch stretch{&line, 0, 0, line.symbols[0].ink.left(), line.symbols[0].ink.right()};
        for (size_t i = 1; i < line.symbols.size(); ++i) {
            const QRectF& ink = line.symbols[i].ink;
            if (ink.left() - stretch.right > apart) {
                stretches.push_back(stretch);
                stretch = {&line, i, i, ink.left(), ink.right()};
                continue;
            }
            stretch.last = i;
            stretch.right = std::max(stretch.right, ink.right());
        }
        stretches.push_back(stretch);
    }
    return stretches;
}

// The text of row `row` as read in the pointer's column of text: of its stretches, the one
// overlapping [left, right] the most; none when none does.
std::optional<QString> rowText(const platform::InkLines& lines, const BlockRows& block, size_t row,
                               double left, double right) {
    std::optional<QString> text;
    double most = 0;
    for (const Stretch& stretch : stretchesOfRow(lines, block, row)) {
        const double overlap = std::min(right, stretch.right) - std::max(left, stretch.left);
        if (overlap > most) {
            most = overlap;
            text = stretch.text();
        }
    }
    return text;
}

// Whether a text plainly starts a sentence: its first letter or digit, after any quotes,
// brackets or specks read before it, is a capital, or a letter of a script without case (Han,
// kana), where a row that starts a paragraph by its place starts one by its text too.
bool startsASentence(const QString& text) {
    const auto first =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
    return first != text.end() && (first->isUpper() || first->category() == QChar::Letter_Other);
}

} // namespace

ParagraphEdges paragraphEdges(const platform::InkLines& lines, const BlockRows& block, size_t top,
                              size_t bottom, size_t pointerRow, double pointerX) {
    // The pointer's column of text: the stretch of its row under the pointer, or nearest it.
    double left = pointerX, right = pointerX + 1;
    double nearest = -1;
    for (const Stretch& stretch : stretchesOfRow(lines, block, pointerRow)) {
        const double away = pointerX < stretch.left    ? stretch.left - pointerX
                            : pointerX > stretch.right ? pointerX - stretch.right
                                                       : 0;
        if (nearest < 0 || away < nearest) {
            nearest = away;
            left = stretch.left;
            right = stretch.right;
        }
    }
    const auto startsThere = [&](size_t row) {
        if (!block.startsParagraph[row])
            return false;
        const auto text = rowText(lines, block, row, left, right);
        return text && startsASentence(*text);
    };
    ParagraphEdges edges;
    for (size_t row = pointerRow + 1; row-- > top;) {
        if (startsThere(row)) {
            edges.start = row;
            break;
        }
    }
    for (size_t row = pointerRow + 1; row <= bottom; ++row) {
        if (startsThere(row)) {
            edges.next = row;
            break;
        }
    }
    return edges;
}

platform::InkLines linesWithin(const platform::InkLines& lines, const BlockRows& block,
                               size_t first, size_t last) {
    platform::InkLines within;
    for (const platform::InkLine& line : lines) {
        const size_t row = rowOf(line, block);
        if (row >= first && row <= last)
            within.push_back(line);
    }
    return within;
}

} // namespace tarvelo::host
