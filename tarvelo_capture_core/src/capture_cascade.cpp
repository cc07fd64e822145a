/*
 * Chooses between the text recognised in a snapshot and its clipboard text, weighing confidence
 * against freshness.
 */
#include "tarvelo_capture_core/src/capture_cascade.h"

#include "tarvelo_capture_core/src/sentence_context.h"
#include "tarvelo_capture_core/src/text_shape.h"
#include "tarvelo_capture_core/src/unicode_text.h"

namespace tarvelo::capture_core {

CaptureCascade::CaptureCascade(CaptureReconstructor reconstructor, CascadeOptions options)
    : _reconstructor(reconstructor)
    , _options(options) {}

CaptureResult CaptureCascade::resolve(const OcrSnapshot& snapshot) const {
    const CaptureResult recognised = _reconstructor.reconstruct(snapshot);
    if (recognised.hasContent() && recognised.confidence >= _options.minOcrConfidence)
        return recognised;

    // Trimming comes before clipping, so outer white space uses up none of the limit, and a blank
    // clipboard ends up empty like a missing one.
    const QString clipboard =
        snapshot.clipboard
            ? LearningContextBuilder::_clipped(trimWhiteSpace(snapshot.clipboard->text))
            : QString();
    // Non-empty text implies a clipboard candidate, which makes the dereference valid.
    if (!clipboard.isEmpty() && snapshot.clipboard->fresh)
        return _shapeRoute(clipboard);

    // With the default limit, a result of confidence 0.2 gets here when the clipboard is stale or
    // blank.
    if (recognised.hasContent())
        return recognised;
    return CaptureResult{};
}

CaptureResult CaptureCascade::_shapeRoute(const QString& text) {
    CaptureResult result;
    if (looksLikeSentence(text)) {
        result.sentence = text;
        result.context = text;
    } else {
        result.word = text;
    }
    result.source = CaptureContextSource::clipboard;
    return result;
}

} // namespace tarvelo::capture_core
