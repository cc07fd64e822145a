#pragma once

#include "capture_native/host/capture/capture_engine/line_geometry.h"
#include "capture_native/host/capture/capture_engine/visual_span_tuning.h"
#include "platform/text_recognition/recognized_line.h"

#include <optional>

namespace tarvelo::host {

// The whitespace-free stretches of the line with a non-empty box, in order. Each takes the
// recogniser's box for its characters, else the union of its glyph boxes.
std::vector<VisualAtom> visualAtoms(const platform::RecognizedLine& line,
                                    const std::vector<GlyphMetric>& glyphs, int imageHeight,
                                    double pixelScale);

// One run over `atoms` (not empty, consecutive), with the text between them.
VisualTextRun makeVisualRun(const std::vector<VisualAtom>& atoms, const QString& lineText,
                            qint64 lineIndex, qint64 runIndex);

// The line's runs in order, never none: a new run starts where the gap to the previous atom
// is wide or the font size changes; a line without atoms is one run over all of it.
std::vector<VisualTextRun> segmentFontRuns(const platform::RecognizedLine& line, qint64 lineIndex,
                                           int imageWidth, int imageHeight,
                                           const std::vector<GlyphMetric>& glyphs,
                                           const QRectF& lineBox, double heightPx,
                                           double pixelScale, const VisualSpanTuning& tuning = {});

} // namespace tarvelo::host
