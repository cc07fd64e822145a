#include "platform/text_recognition/repairs/capital_i.h"

namespace tarvelo::platform {
namespace {

// How far (shares of the capital height) the bar's ink may end below the baseline or rise
// above the line's capitals and still be a letter.
constexpr double barBaselineSlack = 0.12;
constexpr double capitalSlack = 0.15;

// A word of its own, or the start of one that punctuation ends ("|’ve", "|/O"); a second bar
// after it makes a separator of both.
bool standsAsWord(const QString& text, qsizetype at) {
    const bool before = at == 0 || text[at - 1].isSpace();
    const qsizetype next = at + 1;
    return before &&
           (next == text.size() || (!text[next].isLetterOrNumber() && text[next] != u'|'));
}

bool hasLetters(const QString& text) {
    int letters = 0;
    for (const QChar c : text)
        letters += c.isLetter();
    return letters >= 2;
}

} // namespace

void restoreCapitalI(InkLine& line, const LinePixels& ink) {
    if (!ink.readable() || !line.row.known() || !hasLetters(line.text))
        return;
    const double capHeight = line.row.inkAscent;
    for (size_t i = 0; i < line.symbols.size(); ++i) {
        const InkLine::Symbol& symbol = line.symbols[i];
        if (symbol.end - symbol.start != 1 || line.text[symbol.start] != u'|' ||
            !standsAsWord(line.text, symbol.start))
            continue;
        const auto rows = ink.inkRows(symbol.ink);
        if (!rows)
            continue;
        const auto [top, bottom] = *rows;
        const double baseline = line.row.baseline;
        if (bottom + 1 <= baseline + barBaselineSlack * capHeight &&
            top >= baseline - (1 + capitalSlack) * capHeight)
            line.setSymbolText(i, QStringLiteral("I"));
    }
}

} // namespace tarvelo::platform
