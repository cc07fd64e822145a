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

// Han, kana and the CJK punctuation: scripts written without spaces between words, where
// Tesseract's word breaks are no spaces of the text.
bool isSpacelessScript(QChar ch) {
    const char16_t unit = ch.unicode();
    return (unit >= 0x3000 && unit <= 0x30FF) || (unit >= 0x3400 && unit <= 0x4DBF) ||
           (unit >= 0x4E00 && unit <= 0x9FFF) || (unit >= 0xF900 && unit <= 0xFAFF) ||
           (unit >= 0xFF00 && unit <= 0xFFEF);
}

// Whether Tesseract's word break before `next` on `line` is a space of the text: not between
// characters of the scripts written without, nor between them and their punctuation.
bool breakIsSpace(const QString& line, const QString& next) {
    const QChar last = line.back();
    const QChar first = next.front();
    if (isSpacelessScript(last))
        return !isSpacelessScript(first) && !first.isPunct();
    const bool afterSpaceless = line.size() >= 2 && isSpacelessScript(line[line.size() - 2]);
    return !(isSpacelessScript(first) && last.isPunct() && afterSpaceless);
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
        }
        const bool wordStarts =
            it->IsAtBeginningOf(tesseract::RIL_WORD) && !lines.back().text.isEmpty();
        const std::unique_ptr<char, DeleteText> symbol(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        const QString symbolText = symbol ? QString::fromUtf8(symbol.get()) : QString();
        if (symbolText.isEmpty())
            continue;
        InkLine& line = lines.back();
        if (wordStarts && breakIsSpace(line.text, symbolText))
            line.text.append(QLatin1Char(' '));
        const qsizetype start = line.text.size();
        line.text.append(symbolText);
        line.symbols.push_back(
            {start, line.text.size(), boundingBox(*it, tesseract::RIL_SYMBOL), {}});
    } while (it->Next(tesseract::RIL_SYMBOL));
    return lines;
}

} // namespace tarvelo::platform
