/*
 * Keeps a recognised line's symbols and finds the area that a range of its text covers.
 */
#include "platform/text_recognition/symbol_line.h"

namespace tarvelo::platform {

SymbolLine::SymbolLine(QString text, double confidence, QRectF box, std::vector<Symbol> symbols)
    : _text(std::move(text))
    , _confidence(confidence)
    , _box(box)
    , _symbols(std::move(symbols)) {}

std::optional<QRectF> SymbolLine::boxForRange(qsizetype start, qsizetype end) const {
    std::optional<QRectF> united;
    for (const Symbol& symbol : _symbols) {
        // Ranges are half-open: for 2 to 4, a symbol ending at 2 or starting at 4 is left out.
        if (symbol.start >= end || symbol.end <= start || symbol.box.isEmpty())
            continue;
        united = united ? united->united(symbol.box) : symbol.box;
    }
    return united;
}

} // namespace tarvelo::platform
