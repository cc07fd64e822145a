#pragma once

#include "capture_native/host/capture/capture_engine/highlight_color.h"

#include <QImage>
#include <QRect>

namespace tarvelo::host {

// Whether the band `rect` (pixels of `image`) of colour `band` holds a single word on a single
// row: its ink (the pixels further than the fill tolerance from the band's colour) forms one
// run of rows and no gap as wide as a word space parts it. A page's mark behind one word (a
// highlighted term) looks like that; what a user selects to read as a sentence does not.
bool holdsOneWordOnly(const QImage& image, const QRect& rect, const HighlightColor& band);

} // namespace tarvelo::host
