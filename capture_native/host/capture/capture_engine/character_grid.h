#pragma once

#include "capture_native/host/capture/capture_engine/text_rows.h"

#include <QImage>
#include <optional>
#include <vector>

namespace tarvelo::host {

// The width of a character cell, in pixels (a fraction where the cells are set at fractional
// positions), when the glyphs of `rows` of `grey` between columns [left, right) all stand in
// the cells of one grid of fixed-width cells, as a terminal or a monospace face sets them;
// none when they do not, or when too few glyphs show it. Text of `textHeight` px rows.
std::optional<double> characterCellWidth(const QImage& grey, int ground,
                                         const std::vector<TextRow>& rows, int left, int right,
                                         double textHeight);

} // namespace tarvelo::host
