#include "platform/text_recognition/repairs/letter_case.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvelo::platform {
namespace {

// Small letters that rise no higher than the x-height, and the capitals of such letters.
const QString shortSmallLetters = QStringLiteral("acemnorsuvwxz");
const QString capitalsOfShortLetters = QStringLiteral("ACEGMNOPQRSUVWXYZ");
// The line's x-height is told by this many short small letters at least.
constexpr size_t leastShortLetters = 4;
// A letter whose ink rises no more than this (pixels) above the x-height is small, where the
// capitals rise `leastCapitalRise` pixels above it or more: small text shows capitals as little
// as a pixel above its small letters, and anti-aliasing moves an edge by that much.
constexpr double smallRise = 0.5;
constexpr double leastCapitalRise = 3;
// Capitals are wider than this share of the line's ascent.
constexpr double sliverWidth = 0.3;

// The top of a word's first letter: of its box, and of the first ink after the gap before the
// word, where the letter's glyph is whatever the box says. Tesseract boxes a capital now and
// then as a sliver before its glyph, the glyph in the next letter's box: a box narrower than
// `sliverWidth` of the line's ascent reaches to the next box's end.
std::optional<int> firstLetterTop(const InkLine& line, size_t i, const LinePixels& ink) {
    const InkLine::Symbol& symbol = line.symbols[i];
    const auto box = ink.inkRows(symbol.ink);
    std::optional<std::pair<int, int>> glyph;
    if (symbol.ink.width() < sliverWidth * line.row.inkAscent && i + 1 < line.symbols.size()) {
        glyph = ink.inkRows(int(std::floor(symbol.ink.left())),
                            int(std::ceil(line.symbols[i + 1].ink.right())));
    } else {
        const int right = int(std::ceil(symbol.ink.right()));
        const int from = i > 0 ? int(std::ceil(line.symbols[i - 1].ink.right())) : ink.box().left();
        const auto run = ink.firstInkRun(from, right);
        glyph = run ? ink.inkRows(run->first, run->second) : std::nullopt;
    }
    if (box && glyph)
        return std::min(box->first, glyph->first);
    if (box || glyph)
        return (box ? box : glyph)->first;
    return std::nullopt;
}

} // namespace

void restoreSmallLetters(InkLine& line, const LinePixels& ink) {
    if (!ink.readable() || !line.row.known())
        return;
    std::vector<int> tops;
    for (size_t i = 0; i < line.symbols.size(); ++i) {
        const QString text = line.symbolText(i);
        if (text.size() == 1 && shortSmallLetters.contains(text[0])) {
            if (const auto rows = ink.inkRows(line.symbols[i].ink))
                tops.push_back(rows->first);
        }
    }
    if (tops.size() < leastShortLetters)
        return;
    const auto middle = tops.begin() + std::ptrdiff_t(tops.size() / 2);
    std::nth_element(tops.begin(), middle, tops.end());
    const double xTop = *middle;
    const double capitalTop = line.row.baseline - line.row.inkAscent;
    if (xTop - capitalTop < leastCapitalRise)
        return;
    for (size_t i = 0; i + 1 < line.symbols.size(); ++i) {
        const QString text = line.symbolText(i);
        const bool startsWord = i == 0 || !line.sameWord(i - 1);
        if (!startsWord || !line.sameWord(i) || text.size() != 1 ||
            !capitalsOfShortLetters.contains(text[0]) || !line.symbolText(i + 1)[0].isLower())
            continue;
        const auto top = firstLetterTop(line, i, ink);
        if (top && *top >= xTop - smallRise)
            line.setSymbolText(i, text.toLower());
    }
}

} // namespace tarvelo::platform
