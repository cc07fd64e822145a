#pragma once

#include "bench/capture_programs/prose_sentences.h"

#include <QString>

namespace tarvelo::bench {

// A PDF's text layer as poppler's `pdftotext -bbox-layout` gives it: per page, its blocks of
// lines of words with their boxes in points.
struct PdfWord {
    QString text;
    QRectF box; // points, y downward
};
struct PdfLine {
    std::vector<PdfWord> words;
    QRectF box;
};
struct PdfBlock {
    std::vector<PdfLine> lines;
};
struct PdfPage {
    QSizeF size; // points
    std::vector<PdfBlock> blocks;
};

// Every page of `file`; throws std::runtime_error when pdftotext fails.
std::vector<PdfPage> pdfTextLayer(const QString& file);

// The paragraphs of `page` shown at `dotsPerInch` with its top left corner at `origin` on the
// screen. A block's lines are one paragraph until a line of another height (a heading's), or a
// line that ends short of the block's width without a mark of punctuation before a line that
// starts with a capital (a heading or a label above its text).
std::vector<Paragraph> pdfParagraphs(const PdfPage& page, QPointF origin, double dotsPerInch);

// The words of every page between spaces that hold a hyphen between letters, but those broken
// at a line's end.
QSet<QString> pdfCompounds(const std::vector<PdfPage>& pages);

} // namespace tarvelo::bench
