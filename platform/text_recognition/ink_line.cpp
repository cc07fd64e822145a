/*
 * Moves a recognised line into the coordinates of a larger image, and edits its text while keeping
 * the symbols' offsets in step. The text edits go through replaceText, which shifts the symbols
 * behind the edit; the caller then drops, resizes or adds the edited symbol itself.
 */
#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {
namespace {

QRectF placedRect(const QRectF& rect, QPointF origin, double scale) {
    return {origin.x() + rect.x() / scale, origin.y() + rect.y() / scale, rect.width() / scale,
            rect.height() / scale};
}

} // namespace

InkLine InkLine::placed(QPointF origin, double scale) const {
    InkLine line = *this;
    line.ink = placedRect(ink, origin, scale);
    for (Symbol& symbol : line.symbols)
        symbol.ink = placedRect(symbol.ink, origin, scale);
    if (row.known())
        line.row = {origin.y() + row.baseline / scale, row.ascent / scale, row.descent / scale,
                    row.inkAscent / scale, row.inkDescent / scale};
    return line;
}

// Reading "m" at [2, 3) as "rn" gives a shift of 1, so a symbol at [3, 4) moves to [4, 5). A
// symbol that starts before `end` keeps its offsets.
void InkLine::replaceText(qsizetype start, qsizetype end, const QString& replacement) {
    text.replace(start, end - start, replacement);
    const qsizetype shift = replacement.size() - (end - start);
    for (Symbol& symbol : symbols) {
        if (symbol.start >= end) {
            symbol.start += shift;
            symbol.end += shift;
        }
    }
}

void InkLine::insertSpaceAfter(size_t i) {
    const qsizetype at = symbols[i].end;
    replaceText(at, at, QStringLiteral(" "));
}

void InkLine::removeSymbol(size_t i) {
    // A copy, because the erase below would leave a reference pointing at another symbol.
    const Symbol symbol = symbols[i];
    qsizetype start = symbol.start, end = symbol.end;
    const bool spaceAfter = end < text.size() && text[end] == u' ';
    // Taking the bar out of "a | b" removes [1, 3), the bar and the space before it, which leaves
    // "a b".
    if (start == 0 && spaceAfter)
        ++end;
    else if (start > 0 && text[start - 1] == u' ' && (spaceAfter || end == text.size()))
        --start;
    symbols.erase(symbols.begin() + qsizetype(i));
    replaceText(start, end, QString());
}

void InkLine::fitInkToSymbols() {
    QRectF fitted;
    for (const Symbol& symbol : symbols)
        fitted = fitted.isNull() ? symbol.ink : fitted.united(symbol.ink);
    ink = fitted;
}

void InkLine::setSymbolText(size_t i, const QString& replacement) {
    const Symbol symbol = symbols[i];
    replaceText(symbol.start, symbol.end, replacement);
    // replaceText left this symbol's end where the old text ended.
    symbols[i].end = symbol.start + replacement.size();
}

void InkLine::appendToLastWord(const QString& added, const QRectF& addedInk) {
    // Goes in right at the last symbol's end with no space between, so sameWord holds for the two.
    const qsizetype at = symbols.empty() ? text.size() : symbols.back().end;
    replaceText(at, at, added);
    symbols.push_back({at, at + added.size(), addedInk, {}});
    ink = ink.isNull() ? addedInk : ink.united(addedInk);
}

} // namespace tarvelo::platform
