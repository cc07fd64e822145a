/*
 * Renders capture results as text and decides whether one holds any content.
 */
#include "tarvelo_capture_core/src/capture_result.h"

namespace tarvelo::capture_core {

QString captureContextSourceName(CaptureContextSource source) {
    switch (source) {
    case CaptureContextSource::clipboard:
        return QStringLiteral("clipboard");
    case CaptureContextSource::selection:
        return QStringLiteral("selection");
    case CaptureContextSource::ocr:
        break;
    }
    return QStringLiteral("ocr");
}

QString debugText(CaptureContextSource source) {
    return QStringLiteral("CaptureContextSource.") + captureContextSourceName(source);
}

// The sentence is not consulted: a result with only a sentence set has no content, and neither has
// one whose word is set but empty.
bool CaptureResult::hasContent() const {
    return (word && !word->isEmpty()) || !context.isEmpty();
}

QString CaptureResult::debugText() const {
    const auto orNull = [](const std::optional<QString>& text) {
        return text ? *text : QStringLiteral("null");
    };
    // One `arg` call fills all three markers in a single pass, so a captured word "%2" is printed
    // as it is.
    return QStringLiteral("CaptureResult(word: %1, sentence: %2, source: %3)")
        .arg(orNull(word), orNull(sentence), captureContextSourceName(source));
}

} // namespace tarvelo::capture_core
