/*
 * Turns recognised text lines into the snapshot map handed to callers. Recognition, or lines
 * recognised elsewhere, enters through the two map-returning functions, which share one path: a
 * failed or empty result ends early as an error map, otherwise each line is measured and
 * described. That description comes in two parallel forms, maps for the snapshot and plain
 * geometry from which the span around the cursor is built. The selection highlight is looked for
 * in the image itself, not in the lines.
 */
#include "capture_native/host/capture/capture_engine/recognition_stage.h"

#include "capture_native/host/capture/capture_engine/capture_error.h"
#include "capture_native/host/capture/capture_engine/glyph_metrics.h"
#include "capture_native/host/capture/capture_engine/selection_highlight.h"
#include "capture_native/host/capture/capture_engine/snapshot_map.h"
#include "capture_native/host/capture/capture_engine/visual_runs.h"
#include "capture_native/host/capture/capture_engine/visual_span.h"

namespace tarvelo::host {
namespace {

// Lines this close to the pointer's height get one box per code unit.
constexpr double charBoxesReach = 0.06;

} // namespace

SnapshotLines buildSnapshotLines(const platform::RecognizedLines& recognized, int imageWidth,
                                 int imageHeight, double cursorY, double pixelScale) {
    SnapshotLines result;
    for (const auto& line : recognized) {
        // Both result lists grow by one entry per pass, so this index finds the same line in
        // either of them, and the runs and words built below carry it too.
        const qint64 lineIndex = result.lineMaps.size();
        const QString text = line->text();
        const QRectF box = line->box();
        // Boxes are fractions of the image: a box 0.02 high in an image of 1000 rows is 20 px,
        // which at a pixel scale of 2 makes 10 pt. A scale of zero or less is not divided by;
        // points then equal pixels.
        const double heightPx = box.height() * imageHeight;
        const double heightPt = pixelScale > 0 ? heightPx / pixelScale : heightPx;
        const std::vector<GlyphMetric> glyphs = glyphMetrics(*line);
        const std::vector<VisualTextRun> runs = segmentFontRuns(
            *line, lineIndex, imageWidth, imageHeight, glyphs, box, heightPx, pixelScale);

        QVariantMap lineMap{
            {QStringLiteral("text"), text},
            {QStringLiteral("confidence"), line->confidence()},
            {QStringLiteral("estimatedTextHeight"),
             QVariantMap{{QStringLiteral("px"), heightPx}, {QStringLiteral("pt"), heightPt}}},
            {QStringLiteral("box"), boxMap(box)}};
        if (!runs.empty()) {
            QVariantList runMaps;
            for (const VisualTextRun& run : runs)
                runMaps.append(runDictionary(run));
            lineMap.insert(QStringLiteral("fontRuns"), runMaps);
        }
        // Only the words are built from the split glyph boxes; the font runs, the character boxes
        // and the stored geometry use the glyphs as measured.
        const std::vector<NativeWordRun> words =
            wordRuns(*line, lineIndex, splitSharedGlyphBoxes(glyphs));
        if (!words.empty()) {
            QVariantList wordMaps;
            for (const NativeWordRun& word : words)
                wordMaps.append(wordRunDictionary(word));
            lineMap.insert(QStringLiteral("wordRuns"), wordMaps);
        }
        // The cursor's height is a fraction of the image like the box: a line from 0.40 to 0.42
        // gets character boxes for a cursor from 0.34 to 0.48, so several neighbouring lines may
        // have them.
        if (cursorY >= minY(box) - charBoxesReach && cursorY <= maxY(box) + charBoxesReach) {
            if (const auto boxes = charBoxes(glyphs, text.size()))
                lineMap.insert(QStringLiteral("charBoxes"), *boxes);
        }
        result.lines.push_back({lineIndex, text, box, heightPx, heightPt, runs, glyphs});
        result.lineMaps.append(lineMap);
    }
    return result;
}

QVariantMap recognizeText(platform::TextRecognizer& recognizer, const QImage& image, double cursorX,
                          double cursorY, double pixelScale, const QString& screenName,
                          const VisualSpanTuning& tuning) {
    // Read before the blocking recognition starts, so the snapshot names the languages reported at
    // that moment.
    const QStringList languages = recognizer.recognitionLanguages();
    return snapshotFromLines(recognizer.recognize(image), languages, image, cursorX, cursorY,
                             pixelScale, screenName, tuning);
}

QVariantMap snapshotFromLines(const std::optional<platform::RecognizedLines>& recognized,
                              const QStringList& recognitionLanguages, const QImage& image,
                              double cursorX, double cursorY, double pixelScale,
                              const QString& screenName, const VisualSpanTuning& tuning) {
    QVariantList languages;
    for (const QString& language : recognitionLanguages)
        languages.append(language);
    // This check must come before the one for an empty list, which dereferences the optional.
    if (!recognized)
        return errorMap(capture_error::ocrFailed);
    if (recognized->empty())
        return errorMap(capture_error::noTextFound);
    const SnapshotLines lines =
        buildSnapshotLines(*recognized, image.width(), image.height(), cursorY, pixelScale);
    QVariantMap snapshot{{QStringLiteral("lines"), lines.lineMaps},
                         {QStringLiteral("cursor"), QVariantMap{{QStringLiteral("x"), cursorX},
                                                                {QStringLiteral("y"), cursorY}}},
                         {QStringLiteral("screenName"), screenName},
                         {QStringLiteral("recognitionLanguages"), languages}};
    // The span and the selection are optional: their keys are left out when nothing is found, so
    // readers must test for them.
    if (const auto span = buildCursorVisualSpan(lines.lines, image.width(), image.height(), cursorX,
                                                cursorY, tuning))
        snapshot.insert(QStringLiteral("cursorVisualSpan"), *span);
    if (const auto selection = detectSelectionHighlight(image, cursorX, cursorY))
        snapshot.insert(QStringLiteral("selectionRect"), boxMap(*selection));
    return snapshot;
}

} // namespace tarvelo::host
