#pragma once

#include <QImage>
#include <QPoint>

namespace tarvelo::host {

// Image columns [left, right).
struct TextColumn {
    int left = 0;
    int right = 0;
};

// The column of text that holds `pointer` in `grey` (8-bit grey, dark text on a light ground
// of level `ground`): up to the gutters on either side of it, the whole width where there are
// none. A gutter is a vertical blank band through the rows of text above and below the
// pointer, with text beyond it, about an em wide or more: wide for the text's size, which is
// measured around the pointer, whatever its width in pixels. One row of ink across it, such as
// a tool bar or a title over both columns, does not close a gutter.
TextColumn pointerColumn(const QImage& grey, int ground, QPoint pointer);

} // namespace tarvelo::host
