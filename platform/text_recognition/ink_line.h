#pragma once

#include "platform/text_recognition/quote_mark_shape.h"
#include "platform/text_recognition/typographic_rows.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

namespace tarvelo::platform {

// A line as the recogniser found it, before its box is settled: the ink of its letters and
// where its row of text sits, in pixels of the image it was found in (y downward). Words are
// one space apart; the space has no symbol.
struct InkLine {
    struct Symbol {
        qsizetype start = 0; // code units of text
        qsizetype end = 0;
        QRectF ink;
        std::optional<QuoteMarkShape> markShape; // a quote mark's, once measured
    };

    QString text;
    double confidence = 0;
    QRectF ink;
    RowMetrics row;
    std::vector<Symbol> symbols;

    // The line in a larger image in which the image it was found in lies at `origin`, shown
    // `scale` times smaller than it was recognised.
    InkLine placed(QPointF origin, double scale) const;

    // Edits that keep every symbol's code units on its own text. A space after symbol `i`
    // makes two words of one; a symbol taken out that was a word of its own takes the space
    // after it along at the start of the line, else the space before it.
    void insertSpaceAfter(size_t i);
    void removeSymbol(size_t i);
    void setSymbolText(size_t i, const QString& text);
    // A symbol found past the last one, added to the line's last word.
    void appendToLastWord(const QString& text, const QRectF& ink);
    // The text symbol `i` was read as.
    QString symbolText(size_t i) const {
        return text.mid(symbols[i].start, symbols[i].end - symbols[i].start);
    }
    // The ink box shrunk to the symbols left, after some were taken out.
    void fitInkToSymbols();
    // Whether the symbols either side of the text between symbol i and i + 1 are one word.
    bool sameWord(size_t i) const { return symbols[i].end == symbols[i + 1].start; }

private:
    void replaceText(qsizetype start, qsizetype end, const QString& text);
};

using InkLines = std::vector<InkLine>;

} // namespace tarvelo::platform
