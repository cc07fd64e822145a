#pragma once

#include "platform/text_recognition/recognized_line.h"

#include <vector>

namespace tarvelo::platform {

// A recognised line made of symbols, each with its code units and box; the text between
// symbols (word spaces) has no box. A range's box is the union of the non-empty boxes of
// the symbols it overlaps.
class SymbolLine : public RecognizedLine {
public:
    struct Symbol {
        qsizetype start = 0;
        qsizetype end = 0;
        QRectF box;
    };

    SymbolLine(QString text, double confidence, QRectF box, std::vector<Symbol> symbols);

    QString text() const override { return _text; }
    double confidence() const override { return _confidence; }
    QRectF box() const override { return _box; }
    std::optional<QRectF> boxForRange(qsizetype start, qsizetype end) const override;

    const std::vector<Symbol>& symbols() const { return _symbols; }

private:
    QString _text;
    double _confidence;
    QRectF _box;
    std::vector<Symbol> _symbols;
};

} // namespace tarvelo::platform
