/*
 * Fetches the meaning of a unit in its sentence from the backend, shows it on the overlay and then
 * remembers the preview's handle with the unit and sentence it belongs to. Each previewFor takes a
 * new generation number and checks after a wait that it still holds the newest one.
 * adoptableHandleFor later compares a saved word with what was remembered.
 */
#include "tarvelo/src/capture_flow/overlay_context_preview_controller.h"

#include <QPointer>
#include <exception>

namespace tarvelo {

OverlayContextPreviewController::OverlayContextPreviewController(
    api::TarveloApi& api, capture_native::CaptureNative& native, QObject* parent)
    : QObject(parent)
    , _api(api)
    , _native(native) {}

std::optional<QString>
OverlayContextPreviewController::adoptableHandleFor(const QString& contextText,
                                                    const QString& surfaceUnit) const {
    // The unit is trimmed because the remembered one was, so " run " matches "run"; the sentence
    // must match exactly, spaces included.
    if (!_last || surfaceUnit.trimmed() != _last->unit || contextText != _last->contextText)
        return std::nullopt;
    return _last->handle;
}

QCoro::Task<void> OverlayContextPreviewController::previewFor(QString contextText,
                                                              QString explanationLanguage,
                                                              QString targetLanguage,
                                                              QString unit) {
    const QPointer<OverlayContextPreviewController> self(this);
    const int generation = ++_generation;
    _last.reset();
    // The guarded pointer is tested first because the controller may be destroyed during a wait,
    // and its members may be read only after that. If call 1 waits while call 2 raises the counter
    // to 2, call 1 finds 1 != 2 and stops.
    const auto current = [&] {
        return self && !self->_disposed && self->_generation == generation;
    };
    if (_disposed)
        co_return;

    const QString trimmed = unit.trimmed();
    if (trimmed.isEmpty() || contextText.trimmed().isEmpty())
        co_return;

    try {
        const api::ContextPreview preview = co_await _api.explainContextPreview(
            contextText, explanationLanguage, trimmed, targetLanguage);
        if (!current())
            co_return;
        co_await _native.updateOverlayContextPreview(
            capture_native::protocol::ContextPreviewPhase::Ready, preview.sentenceMeaning,
            preview.wordMeaning);
        // A newer request has already forgotten what this one would remember.
        if (!current())
            co_return;
        _last = Remembered{preview.previewHandle, trimmed, contextText};
        co_return;
    } catch (const std::exception&) {
    }
    // Reached when either call above threw. co_await is not allowed inside a catch handler, so the
    // failure is sent from here.
    if (!current())
        co_return;
    try {
        co_await _native.updateOverlayContextPreview(
            capture_native::protocol::ContextPreviewPhase::Failed);
    } catch (const std::exception&) {
        // The overlay is gone; there is nobody left to tell.
    }
}

} // namespace tarvelo
