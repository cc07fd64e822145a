#pragma once

#include "capture_native/host/capture/capture_engine/line_geometry.h"
#include "capture_native/host/capture/capture_engine/visual_span_tuning.h"

#include <QSet>
#include <QVariantMap>
#include <optional>

// The block of text the pointer rests in: the nearest line and run, the character under the
// pointer, and the rows above and below that continue the block (same column, same text
// size, the same line spacing). Pure; pixel lengths use the image's width W and height H.
namespace tarvelo::host {

enum class SpanDirection { upward, downward };

// One growth step: the next row, its run aligned under (or over) the previous row's, and the
// row gap in pixels.
struct SpanStep {
    const VisualLineInfo* line = nullptr;
    VisualTextRun run;
    double rowGap = 0;
};

// The "cursorVisualSpan" map, or none for no lines.
std::optional<QVariantMap> buildCursorVisualSpan(const std::vector<VisualLineInfo>& lines,
                                                 int imageWidth, int imageHeight, double cursorX,
                                                 double cursorY,
                                                 const VisualSpanTuning& tuning = {});

std::optional<VisualTextRun> nearestRun(const VisualLineInfo& line, int imageWidth, int imageHeight,
                                        double cursorX, double cursorY);

// The start of the run's glyph nearest the pointer, or the run's start when it has none.
qint64 cursorUTF16Offset(const VisualLineInfo& line, const VisualTextRun& run, int imageWidth,
                         int imageHeight, double cursorX, double cursorY);

// The smallest plausible row gap in pixels between the anchor line and a line of its column.
std::optional<double> lineCadenceReference(const VisualLineInfo& anchor,
                                           const std::vector<VisualLineInfo>& lines, int imageWidth,
                                           int imageHeight, const VisualSpanTuning& tuning = {});

// The run of `line` whose horizontal centre is nearest the reference run's.
std::optional<VisualTextRun> alignedRun(const VisualLineInfo& line, const VisualTextRun& reference,
                                        int imageWidth);

// The next row of the span on one side; `cadence` none while still open.
std::optional<SpanStep> expandVisualSpan(SpanDirection direction, const VisualLineInfo& current,
                                         const VisualTextRun& currentRun,
                                         const VisualLineInfo& anchor,
                                         const std::vector<VisualLineInfo>& lines,
                                         const QSet<qint64>& usedRows,
                                         std::optional<double> cadence, int imageWidth,
                                         int imageHeight, const VisualSpanTuning& tuning = {});

} // namespace tarvelo::host
