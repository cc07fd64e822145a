#pragma once

#include "capture_native/host/capture/capture_engine/text_rows.h"
#include "platform/text_recognition/recognition_language.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>

namespace tarvelo::host {

// Rows of text to recognise together, and the part of the image that holds them.
struct RegionPart {
    QRect rect; // image pixels; empty when there are no rows
    std::vector<TextRow> rows;
    // Columns of ground to add at the sides, where the column leaves too little blank beside
    // the text for the recogniser to read a line's first and last characters.
    int padLeft = 0;
    int padRight = 0;
    // Rows of blank each strip holds above and below its rows, ground added where they leave
    // less: rows set so close that they touch leave none, and Tesseract reads an h cut at the
    // image's edge as an n.
    int padEnds = 0;
    int ground = 255;

    bool empty() const { return rows.empty(); }
};

// The text block around a pointer in a window image: its rows in the pointer's column, where
// its paragraphs start, and which of them to recognise first.
struct RecognitionRegion {
    std::vector<TextRow> rows; // top to bottom
    std::vector<bool> startsParagraph;
    // The pointer's paragraph, no further than the reach: rows[first] to rows[last].
    size_t first = 0;
    size_t last = 0;
    // The height of the paragraph's letters from ascender to descender, in pixels.
    double textHeight = 0;

    // rows[from] to rows[to] (from <= to < rows.size()) with the blank around them: up to the
    // middle of the gap to the next row of the block, at the block's ends a little more.
    RegionPart part(size_t from, size_t to) const;

    int left = 0; // image columns [left, right)
    int right = 0;
    int blockTop = 0; // image rows [blockTop, blockBottom)
    int blockBottom = 0;
    int padLeft = 0; // as in RegionPart
    int padRight = 0;
    int padEnds = 0;
    int ground = 255;
};

// The text around `pointer` (image pixels) in `grey` (8-bit grey, dark text on a light
// ground, as the recogniser reads it), in the pointer's column, split from its neighbours at
// a wide blank gutter: the block of rows without a wide gap between them, and in it the
// pointer's paragraph, which reaches from the pointer's row up and down to a gap clearly
// wider than the line spacing (between baselines, so that lines without descenders or
// capitals do not count as apart), but no further than enough rows for `reachCodePoints`
// code points either side plus one (a learning context never needs more than 600), counted in
// the glyph widths of `script`. None when no row of text lies at the pointer's height.
std::optional<RecognitionRegion>
regionAroundPointer(const QImage& grey, QPoint pointer, int reachCodePoints = 600,
                    platform::LanguageScript script = platform::LanguageScript::latin);

} // namespace tarvelo::host
