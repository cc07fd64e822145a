#pragma once

#include "capture_native/host/capture/capture_engine/line_geometry.h"
#include "platform/text_recognition/recognized_line.h"

namespace tarvelo::host {

// One glyph per character of the line's text, in order, each with the recogniser's box for
// its code units (the zero box when it has none).
std::vector<GlyphMetric> glyphMetrics(const platform::RecognizedLine& line);

// True when every scalar of `character` is white space or a line break, and for "".
bool isAllWhitespace(QStringView character);

// 2.0 for a wide East Asian character, else 1.0.
double widthWeight(QStringView character);

// A copy of `glyphs` in which each run of non-whitespace glyphs sharing one horizontal
// extent (the recogniser boxed them together) tiles that box left to right, each glyph
// taking a share of its width by weight.
std::vector<GlyphMetric> splitSharedGlyphBoxes(const std::vector<GlyphMetric>& glyphs);

} // namespace tarvelo::host
