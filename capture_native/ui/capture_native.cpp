/*
 * Turns recognition snapshots into capture results and sends overlay content to the platform
 * object. A stream resolves a snapshot with the facade's cascade, hands it to the debug tap if one
 * is set, then emits the result; the overlay methods build a protocol message, flatten it to a map
 * and return the platform's task as it is. A stream only refers to the cascade inside the facade
 * that made it, so that facade has to outlive it.
 */
#include "capture_native/ui/capture_native.h"

#include "tarvelo_capture_core/src/unicode_text.h"

#include <exception>

namespace tarvelo::capture_native {

CaptureStream::CaptureStream(SnapshotStream& snapshots, const capture_core::CaptureCascade& cascade,
                             DebugTap debugTap)
    : _cascade(cascade)
    , _debugTap(std::move(debugTap)) {
    // Both signals are connected before subscribing, so nothing delivered during subscribe() can
    // be missed.
    connect(&snapshots, &SnapshotStream::snapshot, this, &CaptureStream::resolve);
    connect(&snapshots, &SnapshotStream::failed, this, &CaptureStream::failed);
    _subscription = snapshots.subscribe();
}

void CaptureStream::resolve(const capture_core::OcrSnapshot& snapshot) {
    std::optional<capture_core::CaptureResult> result;
    try {
        // Only the cascade runs inside the try: an exception from the debug tap is not reported as
        // failed().
        result = _cascade.resolve(snapshot);
    } catch (const std::exception& e) {
        Q_EMIT failed(QString::fromStdString(e.what()));
        return;
    }
    if (_debugTap)
        _debugTap(snapshot, *result);
    Q_EMIT capture(*result);
}

protocol::ShowOverlayMessage showOverlayMessage(const capture_core::CaptureResult& result,
                                                protocol::ShowOverlayMessage presentation) {
    const QString unit = result.word.value_or(QString());
    const std::optional<QString>& sentence = result.sentence;
    QString context = sentence && !sentence->isEmpty() ? *sentence : result.context;
    const QString trimmedUnit = capture_core::trimWhiteSpace(unit);
    // With unit "chat", a context of " chat " is cleared because it adds nothing, while "chat
    // noir" stays. Trimming serves this comparison only; the message carries the untrimmed text.
    if (!trimmedUnit.isEmpty() && capture_core::trimWhiteSpace(context) == trimmedUnit)
        context.clear();

    presentation.unit = unit;
    presentation.context = context;
    presentation.source = capture_core::captureContextSourceName(result.source);
    return presentation;
}

// The platform is looked up once, so it has to be installed before a facade is built and stay
// installed while the facade lives.
CaptureNative::CaptureNative()
    : _platform(CaptureNativePlatform::instance()) {}

std::unique_ptr<CaptureStream> CaptureNative::captures() {
    // The stream gets its own copy of the tap, so setDebugTap() affects only streams opened after
    // it.
    return std::make_unique<CaptureStream>(_platform.snapshots(), _cascade, _debugTap);
}

QCoro::Task<void> CaptureNative::showOverlay(const capture_core::CaptureResult& result,
                                             const protocol::ShowOverlayMessage& presentation) {
    return _platform.showOverlay(showOverlayMessage(result, presentation).toMap());
}

QCoro::Task<void>
CaptureNative::updateOverlayExplanation(protocol::ExplanationPhase phase,
                                        const std::optional<protocol::Explanation>& explanation) {
    return _platform.updateExplanation(protocol::ExplanationUpdate{phase, explanation, {}}.toMap());
}

QCoro::Task<void> CaptureNative::failOverlayExplanation(const QString& problem) {
    return _platform.updateExplanation(
        protocol::ExplanationUpdate{protocol::ExplanationPhase::Failed, std::nullopt, problem}
            .toMap());
}

QCoro::Task<void> CaptureNative::updateOverlayContextPreview(protocol::ContextPreviewPhase phase,
                                                             std::optional<QString> sentenceMeaning,
                                                             std::optional<QString> wordMeaning) {
    return _platform.updateContextPreview(
        protocol::ContextPreviewUpdate{phase, std::move(sentenceMeaning), std::move(wordMeaning)}
            .toMap());
}

} // namespace tarvelo::capture_native
