#pragma once

#include "capture_native/host/capture/capture_engine/selection_highlight.h"

namespace tarvelo::host {

// Whether the band with the inclusive bounds given holds a single word on a single row: its
// ink (the pixels further than the fill tolerance from the band's colour) forms one run of
// rows and no gap as wide as a word space parts it. A page's mark behind one word (a
// highlighted term) looks like that; what a user selects to read as a sentence does not.
bool holdsOneWordOnly(const HighlightRaster& raster, int minColumn, int maxColumn, int minRow,
                      int maxRow, const HighlightColor& band);

} // namespace tarvelo::host
