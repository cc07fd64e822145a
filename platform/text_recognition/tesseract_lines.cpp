#include "platform/text_recognition/tesseract_lines.h"

#include "platform/text_recognition/symbol_line.h"
#include "platform/text_recognition/typographic_rows.h"

#include <QRect>
#include <algorithm>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace tarvelo::platform {
namespace {

struct DeleteText {
    void operator()(char* text) const { delete[] text; }
};

// One line as Tesseract reports it, before its box is settled. Pixels, y downward.
struct RawLine {
    struct Symbol {
        qsizetype start;
        qsizetype end;
        int left;
        int right;
    };
    QString text;
    double confidence = 0;
    QRect ink;
    RowMetrics row;
    std::vector<Symbol> symbols;
};

RowMetrics rowMetrics(const tesseract::ResultIterator& it, const QRect& ink) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!it.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2))
        return {};
    float rowHeight = 0, descenders = 0, ascenders = 0;
    it.RowAttributes(&rowHeight, &descenders, &ascenders);
    const double middle = (ink.left() + ink.right() + 1) / 2.0;
    const double baseline =
        x2 != x1 ? y1 + double(y2 - y1) * (middle - x1) / (x2 - x1) : (y1 + y2) / 2.0;
    // Tesseract's row height runs from the descender line to the ascender line; its
    // descenders are negative, below the baseline.
    return {baseline, double(rowHeight) + descenders, -double(descenders), baseline - ink.top(),
            ink.bottom() + 1 - baseline};
}

std::vector<RawLine> rawLines(tesseract::TessBaseAPI& api) {
    std::vector<RawLine> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return lines;
    do {
        if (it->Empty(tesseract::RIL_SYMBOL))
            continue;
        int left = 0, top = 0, right = 0, bottom = 0;
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || lines.empty()) {
            it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
            RawLine line;
            line.ink = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
            line.row = rowMetrics(*it, line.ink);
            line.confidence = std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0, 0.0, 1.0);
            lines.push_back(std::move(line));
        } else if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
            lines.back().text.append(QLatin1Char(' '));
        }
        const std::unique_ptr<char, DeleteText> symbol(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        const QString symbolText = symbol ? QString::fromUtf8(symbol.get()) : QString();
        if (symbolText.isEmpty())
            continue;
        it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom);
        RawLine& line = lines.back();
        const qsizetype start = line.text.size();
        line.text.append(symbolText);
        line.symbols.push_back({start, line.text.size(), left, right});
    } while (it->Next(tesseract::RIL_SYMBOL));
    return lines;
}

QRectF normalisedBox(double left, double top, double right, double bottom, int width, int height) {
    return {left / width, 1.0 - bottom / height, (right - left) / width, (bottom - top) / height};
}

} // namespace

RecognizedLines readTesseractLines(tesseract::TessBaseAPI& api, int width, int height,
                                   double minimumHeight) {
    std::vector<RawLine> raw = rawLines(api);
    std::vector<RowMetrics> rows;
    for (const RawLine& line : raw)
        rows.push_back(line.row);
    rows = equalisedRows(std::move(rows));

    RecognizedLines lines;
    for (size_t i = 0; i < raw.size(); ++i) {
        const RawLine& line = raw[i];
        if (line.symbols.empty())
            continue;
        double top = line.ink.top();
        double bottom = line.ink.bottom() + 1;
        if (rows[i].known()) {
            // Shifted to hold the ink where Tesseract set the baseline on the descenders.
            const double rowHeight = rows[i].height();
            top = std::min(
                std::max(rows[i].baseline - rows[i].ascent, line.ink.bottom() + 1 - rowHeight),
                double(line.ink.top()));
            bottom = top + rowHeight;
            top = std::max(0.0, top);
            bottom = std::min(double(height), bottom);
        }
        if (bottom - top < minimumHeight * height)
            continue;
        std::vector<SymbolLine::Symbol> symbols;
        for (const RawLine::Symbol& symbol : line.symbols)
            symbols.push_back(
                {symbol.start, symbol.end,
                 normalisedBox(symbol.left, top, symbol.right, bottom, width, height)});
        lines.push_back(std::make_unique<SymbolLine>(
            line.text, line.confidence,
            normalisedBox(line.ink.left(), top, line.ink.right() + 1, bottom, width, height),
            std::move(symbols)));
    }
    return lines;
}

} // namespace tarvelo::platform
