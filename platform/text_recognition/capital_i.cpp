/*
 * Turns a "|" in recognised text into "I" where its ink has the extent of a capital letter. The
 * line must first have readable ink, known row measures and at least two letters. Then each
 * one-character "|" that stands as a word has its columns scanned for the highest and lowest ink,
 * and those two rows decide.
 */
#include "platform/text_recognition/capital_i.h"

#include <cmath>

namespace tarvelo::platform {
namespace {

// How far (shares of the capital height) the bar's ink may end below the baseline or rise
// above the line's capitals and still be a letter.
constexpr double baselineSlack = 0.12;
constexpr double capitalSlack = 0.15;

// An apostrophe, straight or curly, ends the word only with a letter behind it: |'m and |'ll
// qualify, a bar before a closing quote does not.
bool standsAsWord(const QString& text, qsizetype at) {
    const bool before = at == 0 || text[at - 1].isSpace();
    const qsizetype next = at + 1;
    const bool after = next == text.size() || text[next].isSpace() ||
                       ((text[next] == u'\'' || text[next] == QChar(0x2019)) &&
                        next + 1 < text.size() && text[next + 1].isLetter());
    return before && after;
}

// Counts over the whole line, so the bars of a line like "| 12 |" stay as they are.
bool hasLetters(const QString& text) {
    int letters = 0;
    for (const QChar c : text)
        letters += c.isLetter();
    return letters >= 2;
}

} // namespace

void restoreCapitalI(InkLine& line, const LineInk& ink) {
    if (!ink.readable() || !line.row.known() || !hasLetters(line.text))
        return;
    const double capHeight = line.row.inkAscent;
    for (size_t i = 0; i < line.symbols.size(); ++i) {
        const InkLine::Symbol& symbol = line.symbols[i];
        if (symbol.end - symbol.start != 1 || line.text[symbol.start] != u'|' ||
            !standsAsWord(line.text, symbol.start))
            continue;
        // Stays -1 until some column has ink; a symbol with none is left alone.
        int top = -1, bottom = -1;
        for (int x = int(std::floor(symbol.ink.left())); x < int(std::ceil(symbol.ink.right()));
             ++x) {
            const int high = ink.highestInk(x);
            if (high < 0)
                continue;
            top = top < 0 ? high : std::min(top, high);
            bottom = std::max(bottom, ink.lowestInk(x, high));
        }
        if (top < 0)
            continue;
        const double baseline = line.row.baseline;
        // Rows grow downwards. With the baseline at 100 and a capital height of 20, bottom + 1 may
        // reach 102.4 and top may go up to 77: ink in rows 80 to 99 becomes "I", a bar reaching
        // down to row 104 stays.
        if (bottom + 1 <= baseline + baselineSlack * capHeight &&
            top >= baseline - (1 + capitalSlack) * capHeight)
            line.setSymbolText(i, QStringLiteral("I"));
    }
}

} // namespace tarvelo::platform
