#include "tarvelo_capture_core/src/reconstructor.h"

#include <algorithm>

namespace tarvelo::capture_core {

CaptureReconstructor::FlowedSpan
CaptureReconstructor::_flowVisualSpan(const CursorVisualSpan& span) {
    if (span.segments.isEmpty())
        return {0, span.text};
    const CursorVisualSpanAnchor& anchor = span.anchor;
    FlowedSpan flowed;
    std::optional<qsizetype> anchorOffset;
    std::optional<qsizetype> lineStart;
    for (qsizetype k = 0; k < span.segments.size(); ++k) {
        const OcrVisualRun& segment = span.segments[k];
        if (k > 0)
            flowed.text.append(QLatin1Char('\n'));
        const qsizetype start = flowed.text.size();
        if (!anchorOffset && segment.lineIndex == anchor.lineIndex &&
            segment.runIndex == anchor.runIndex) {
            const qint64 within =
                anchor.utf16Offset < 0
                    ? 0
                    : std::clamp<qint64>(qint64(anchor.utf16Offset) - segment.range.start, 0,
                                         segment.text.size());
            anchorOffset = start + within;
        }
        if (!lineStart && anchor.lineIndex >= 0 && segment.lineIndex == anchor.lineIndex)
            lineStart = start;
        flowed.text.append(segment.text);
    }
    flowed.offset = int(anchorOffset.value_or(lineStart.value_or(0)));
    return flowed;
}

} // namespace tarvelo::capture_core
