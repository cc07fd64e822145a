#include "platform/text_recognition/typographic_lines.h"

#include "platform/text_recognition/symbol_line.h"

#include <algorithm>

namespace tarvelo::platform {
namespace {

// Ink this many times the row's height is two rows' ink.
constexpr double joinedInk = 1.6;

QRectF normalisedBox(double left, double top, double right, double bottom, QSize image) {
    return {left / image.width(), 1.0 - bottom / image.height(), (right - left) / image.width(),
            (bottom - top) / image.height()};
}

} // namespace

RecognizedLines typographicLines(const InkLines& lines, QSize imageSize, double minimumHeight) {
    std::vector<RowMetrics> rows;
    for (const InkLine& line : lines)
        rows.push_back(line.row);
    rows = equalisedRows(std::move(rows));

    RecognizedLines result;
    for (size_t i = 0; i < lines.size(); ++i) {
        const InkLine& line = lines[i];
        if (line.symbols.empty())
            continue;
        double top = line.ink.top();
        double bottom = line.ink.bottom();
        if (rows[i].known()) {
            // Shifted to hold the ink where the baseline was set on the descenders; but ink
            // much taller than the row holds a letter joined to one of the row below or above,
            // as rows set solid touch, and tells nothing of where the row is.
            const double rowHeight = rows[i].height();
            const double fromBaseline = rows[i].baseline - rows[i].ascent;
            top = line.ink.height() > joinedInk * rowHeight
                      ? fromBaseline
                      : std::min(std::max(fromBaseline, line.ink.bottom() - rowHeight),
                                 line.ink.top());
            bottom = top + rowHeight;
            top = std::max(0.0, top);
            bottom = std::min(double(imageSize.height()), bottom);
        }
        if (bottom - top < minimumHeight * imageSize.height())
            continue;
        std::vector<SymbolLine::Symbol> symbols;
        for (const InkLine::Symbol& symbol : line.symbols)
            symbols.push_back(
                {symbol.start, symbol.end,
                 normalisedBox(symbol.ink.left(), top, symbol.ink.right(), bottom, imageSize)});
        result.push_back(std::make_unique<SymbolLine>(
            line.text, line.confidence,
            normalisedBox(line.ink.left(), top, line.ink.right(), bottom, imageSize),
            std::move(symbols)));
    }
    return result;
}

} // namespace tarvelo::platform
