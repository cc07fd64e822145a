/*
 * Turns recognised lines, glyph boxes and text runs into the maps of the snapshot. boxMap and
 * rangeMap are the shared pieces from which the larger maps are built. wordRuns finds the words of
 * a line and boxes them, and wordRunDictionary writes such a word as a map. The functions keep no
 * state, so they can be called in any order.
 */
#include "capture_native/host/capture/capture_engine/snapshot_map.h"

#include "capture_native/host/capture/text/line_text.h"
#include "capture_native/host/capture/text/word_segments.h"

#include <algorithm>

namespace tarvelo::host {

QVariantMap boxMap(const QRectF& box) {
    return {{QStringLiteral("x"), box.x()},
            {QStringLiteral("y"), box.y()},
            {QStringLiteral("width"), box.width()},
            {QStringLiteral("height"), box.height()}};
}

QVariantMap rangeMap(qint64 start, qint64 end) {
    return {{QStringLiteral("start"), QVariant::fromValue<qint64>(start)},
            {QStringLiteral("end"), QVariant::fromValue<qint64>(end)}};
}

std::vector<NativeWordRun> wordRuns(const platform::RecognizedLine& line, qint64 lineIndex,
                                    const std::vector<GlyphMetric>& splitGlyphs) {
    const QString text = line.text();
    const qint64 n = text.size();
    std::vector<NativeWordRun> words;
    for (const WordSegment& segment : wordSegments(text)) {
        if (segment.utf16Start < 0 || segment.utf16Start >= segment.utf16End ||
            segment.utf16End > n)
            continue;
        std::optional<QRectF> box;
        for (const GlyphMetric& glyph : splitGlyphs) {
            // Ranges are half-open: for "there" at 6 to 11 in "hello there", the space at 5 to 6
            // ends where the word starts and adds nothing to its box. Empty glyph boxes are
            // skipped so that they cannot stretch the union.
            if (glyph.box.isEmpty() || glyph.utf16Start >= segment.utf16End ||
                glyph.utf16End <= segment.utf16Start)
                continue;
            box = box ? box->united(glyph.box) : glyph.box;
        }
        if (!box) {
            const qint64 start = std::min(segment.utf16Start, n);
            const qint64 end = std::min(segment.utf16End, n);
            // The recogniser is asked only for whole characters, never for a range that cuts one
            // in two.
            if (isCharacterBoundary(text, start) && isCharacterBoundary(text, end))
                box = line.boxForRange(start, end);
        }
        if (!box || box->isEmpty())
            continue;
        words.push_back({lineIndex, segment.utf16Start, segment.utf16End, segment.text, *box});
    }
    return words;
}

// Boxes are appended in glyph order, so an index in the list is a code unit's offset only if the
// glyphs are sorted and leave no gap.
std::optional<QVariantList> charBoxes(const std::vector<GlyphMetric>& glyphs, qint64 utf16Length) {
    if (utf16Length == 0)
        return std::nullopt;
    QVariantList boxes;
    for (const GlyphMetric& glyph : glyphs) {
        const QVariantMap box = boxMap(glyph.box);
        // A glyph of two code units, such as a surrogate pair, gets its box twice.
        for (qint64 unit = glyph.utf16Start; unit < glyph.utf16End; ++unit)
            boxes.append(box);
    }
    // The shortfall is filled at the end of the list, keeping the earlier indices unchanged.
    while (boxes.size() < utf16Length)
        boxes.append(boxMap(QRectF(0, 0, 0, 0)));
    return boxes;
}

QVariantMap runDictionary(const VisualTextRun& run) {
    return {{QStringLiteral("lineIndex"), QVariant::fromValue<qint64>(run.lineIndex)},
            {QStringLiteral("runIndex"), QVariant::fromValue<qint64>(run.runIndex)},
            {QStringLiteral("range"), rangeMap(run.utf16Start, run.utf16End)},
            {QStringLiteral("text"), run.text},
            {QStringLiteral("fontSize"), QVariantMap{{QStringLiteral("px"), run.fontHeightPx},
                                                     {QStringLiteral("pt"), run.fontHeightPt}}},
            {QStringLiteral("box"), boxMap(run.box)}};
}

QVariantMap wordRunDictionary(const NativeWordRun& word) {
    return {{QStringLiteral("lineIndex"), QVariant::fromValue<qint64>(word.lineIndex)},
            {QStringLiteral("range"), rangeMap(word.utf16Start, word.utf16End)},
            {QStringLiteral("text"), word.text},
            {QStringLiteral("box"), boxMap(word.box)}};
}

} // namespace tarvelo::host
