#pragma once

#include "capture_native/host/capture/capture_engine/text_rows.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>

namespace tarvelo::host {

// The part of a window image worth recognising for a pointer: the text block around it.
struct RecognitionRegion {
    QRect rect;                // image pixels
    std::vector<TextRow> rows; // the rows inside, top to bottom
    double lineHeight = 0;     // the rows' median pitch in pixels
};

// The block of text around `pointer` (image pixels) in `grey` (8-bit grey, dark text on a
// light ground, as the recogniser reads it): the pointer's column, split from its neighbours
// at a wide blank gutter; from the pointer's row up and down through rows of text until a gap
// much taller than the line spacing, or until enough rows for `reachCodePoints` code points
// either side plus one, and on to the end of the pointer's paragraph. None when no row of
// text lies at the pointer's height.
std::optional<RecognitionRegion> regionAroundPointer(const QImage& grey, QPoint pointer,
                                                     int reachCodePoints = 600);

} // namespace tarvelo::host
