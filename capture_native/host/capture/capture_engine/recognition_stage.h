#pragma once

#include "capture_native/host/capture/capture_engine/line_geometry.h"
#include "capture_native/host/capture/capture_engine/visual_span_tuning.h"
#include "platform/text_recognition/text_recognizer.h"

#include <QImage>
#include <QVariantList>
#include <QVariantMap>

namespace tarvelo::host {

// The recognised lines as snapshot line maps and as the geometry the span builder reads,
// both in the recogniser's order.
struct SnapshotLines {
    QVariantList lineMaps;
    std::vector<VisualLineInfo> lines;
};

// Per line: "text", "confidence", "estimatedTextHeight", "box", "fontRuns", "wordRuns" when
// it has words, and "charBoxes" when the pointer's height is within 0.06 of the line's box.
SnapshotLines buildSnapshotLines(const platform::RecognizedLines& recognized, int imageWidth,
                                 int imageHeight, double cursorY, double pixelScale);

// The snapshot map of the lines recognised in `image` ("lines", "cursor", "screenName",
// "recognitionLanguages", and "cursorVisualSpan" and "selectionRect" when found), or
// {"error": "ocrFailed"} when there are none because recognition failed and
// {"error": "noTextFound"} when it found no line.
QVariantMap snapshotFromLines(const std::optional<platform::RecognizedLines>& recognized,
                              const QStringList& recognitionLanguages, const QImage& image,
                              double cursorX, double cursorY, double pixelScale,
                              const QString& screenName, const VisualSpanTuning& tuning = {});

// Recognises `image` (blocking: call it on a worker) and answers the snapshot map ("lines",
// "cursor", "screenName", "recognitionLanguages", and "cursorVisualSpan" and "selectionRect"
// when found), or {"error": "ocrFailed"} when recognition failed and {"error": "noTextFound"}
// when it found no line.
QVariantMap recognizeText(platform::TextRecognizer& recognizer, const QImage& image, double cursorX,
                          double cursorY, double pixelScale, const QString& screenName,
                          const VisualSpanTuning& tuning = {});

} // namespace tarvelo::host
