#pragma once

#include "capture_native/host/capture/capture_engine/text_rows.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>

namespace tarvelo::host {

// Rows of text to recognise together, and the part of the image that holds them.
struct RegionPart {
    QRect rect; // image pixels; empty when there are no rows
    std::vector<TextRow> rows;

    bool empty() const { return rows.empty(); }
};

// The part of a window image worth recognising for a pointer: the pointer's paragraph, and
// on either side the rows that continue its block, to recognise when the paragraph's text
// runs on into them.
struct RecognitionRegion {
    RegionPart paragraph;
    RegionPart above;
    RegionPart below;
    double rowHeight = 0; // the paragraph rows' median height in pixels
};

// The text around `pointer` (image pixels) in `grey` (8-bit grey, dark text on a light
// ground, as the recogniser reads it), in the pointer's column, split from its neighbours at
// a wide blank gutter. The paragraph reaches from the pointer's row up and down to a gap
// clearly wider than the line spacing (between baselines, so that lines without descenders
// or capitals do not count as apart), but no further than enough rows for `reachCodePoints`
// code points either side plus one: the text around the pointer never needs more. Above and
// below it: the rows of its block beyond it, up to the next such gap. None when no row of
// text lies at the pointer's height.
std::optional<RecognitionRegion> regionAroundPointer(const QImage& grey, QPoint pointer,
                                                     int reachCodePoints = 600);

} // namespace tarvelo::host
