#include "platform/text_recognition/tesseract_lines.h"

#include <algorithm>
#include <memory>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace tarvelo::platform {
namespace {

struct DeleteText {
    void operator()(char* text) const { delete[] text; }
};

QRectF boundingBox(const tesseract::ResultIterator& it, tesseract::PageIteratorLevel level) {
    int left = 0, top = 0, right = 0, bottom = 0;
    it.BoundingBox(level, &left, &top, &right, &bottom);
    return QRectF(left, top, right - left, bottom - top);
}

RowMetrics rowMetrics(const tesseract::ResultIterator& it, const QRectF& ink) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!it.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2))
        return {};
    float rowHeight = 0, descenders = 0, ascenders = 0;
    it.RowAttributes(&rowHeight, &descenders, &ascenders);
    const double middle = ink.center().x();
    const double baseline =
        x2 != x1 ? y1 + double(y2 - y1) * (middle - x1) / (x2 - x1) : (y1 + y2) / 2.0;
    // Tesseract's row height runs from the descender line to the ascender line; its
    // descenders are negative, below the baseline.
    return {baseline, double(rowHeight) + descenders, -double(descenders), baseline - ink.top(),
            ink.bottom() - baseline};
}

} // namespace

InkLines readTesseractLines(tesseract::TessBaseAPI& api) {
    InkLines lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return lines;
    do {
        if (it->Empty(tesseract::RIL_SYMBOL))
            continue;
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || lines.empty()) {
            InkLine line;
            line.ink = boundingBox(*it, tesseract::RIL_TEXTLINE);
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
        InkLine& line = lines.back();
        const qsizetype start = line.text.size();
        line.text.append(symbolText);
        line.symbols.push_back(
            {start, line.text.size(), boundingBox(*it, tesseract::RIL_SYMBOL), {}});
    } while (it->Next(tesseract::RIL_SYMBOL));
    return lines;
}

} // namespace tarvelo::platform
