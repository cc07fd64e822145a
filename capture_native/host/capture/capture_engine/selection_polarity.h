#pragma once

#include <QImage>

namespace tarvelo::host {

// `image` with the selection band under the pointer (see detectSelectionHighlight) redrawn in
// the page's own polarity: the band in the page's ground, the selected text in the page's ink,
// so that the selected lines read as the rest of the page does (light text on a band loses
// letters at its edges and gains the band's edge as a bracket). Row by row, only from the
// band's first pixel to its last, so unselected text beside it stays as it is. Unchanged
// without a band at the pointer. Blocks: call it on a worker.
QImage withSelectionInPagePolarity(const QImage& image, double cursorX, double cursorY);

} // namespace tarvelo::host
