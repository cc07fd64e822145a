/*
 * Explains a unit on the overlay in stages, several of which can end the call: junk check, cache,
 * Loading, backend, then Ready, NotAWord or Failed. Each explainFor takes a new generation number,
 * and once the backend has answered only the call holding the newest one may send its outcome. A
 * usable answer goes to the overlay first and to the store callback after that, for later lookups
 * to find. The cache is reached only through two callbacks, which cacheReaderOver and
 * cacheWriterOver can build over a repository.
 */
#include "tarvelo/src/capture_flow/overlay_explanation_controller.h"

#include "capture_native/protocol/unit_language.h"
#include "tarvelo/src/capture_flow/capture_repository.h"
#include "tarvelo/src/capture_flow/overlay_explanation_update.h"
#include "tarvelo_capture_core/src/gibberish_filter.h"
#include "tarvelo_capture_core/src/junk_filter.h"

#include <QPointer>
#include <exception>

namespace tarvelo {

namespace {

using Phase = capture_native::protocol::ExplanationPhase;

// Readings may be present and still all lack senses; explainFor treats such an answer as failed,
// so it is neither shown as ready nor stored.
bool hasAnySense(const api::WordExplanation& explanation) {
    for (const api::Reading& reading : explanation.readings)
        if (!reading.senses.empty())
            return true;
    return false;
}

} // namespace

OverlayExplanationController::OverlayExplanationController(
    api::TarveloApi& api, capture_native::CaptureNative& native,
    LookupCachedExplanation lookupCachedExplanation, StoreExplanation storeExplanation,
    QObject* parent)
    : QObject(parent)
    , _api(api)
    , _native(native)
    , _lookupCachedExplanation(std::move(lookupCachedExplanation))
    , _storeExplanation(std::move(storeExplanation)) {}

OverlayExplanationController::LookupCachedExplanation
OverlayExplanationController::cacheReaderOver(CaptureRepository& repository) {
    return [&repository](const QString& surfaceUnit, const QString& targetLanguage,
                         const QString& explanationLanguage) -> std::optional<ExplanationParts> {
        // The repository takes the explanation language first, the callback takes it last. All
        // three are QString, so a swapped pair would compile and just look up the wrong key.
        const auto cached =
            repository.cachedExplanation(explanationLanguage, surfaceUnit, targetLanguage);
        if (!cached)
            return std::nullopt;
        return explanationParts(*cached);
    };
}

OverlayExplanationController::StoreExplanation
OverlayExplanationController::cacheWriterOver(CaptureRepository& repository) {
    return [&repository](const QString& surfaceUnit, const QString& targetLanguage,
                         const QString& explanationLanguage, const QString& summary,
                         const std::optional<OriginParts>& origin,
                         const QList<ReadingParts>& readings) {
        repository.cacheExplanation(explanationLanguage, origin, readings, summary, surfaceUnit,
                                    targetLanguage);
    };
}

// Static and given the guarded pointer, so that it can be asked after the controller is gone; the
// null test must come before the member is read.
bool OverlayExplanationController::alive(const QPointer<OverlayExplanationController>& self) {
    return self && !self->_disposed;
}

QCoro::Task<void> OverlayExplanationController::sendReady(const ExplanationParts& parts) {
    const std::optional<capture_native::protocol::Explanation> ready = readyExplanation(parts);
    co_await _native.updateOverlayExplanation(Phase::Ready, ready);
}

QCoro::Task<void> OverlayExplanationController::explainFor(QString explanationLanguage,
                                                           QString targetLanguage, QString unit) {
    const QPointer<OverlayExplanationController> self(this);
    // Counted before any early end, so that every later call supersedes an earlier answer.
    const int generation = ++_generation;
    // Stricter than alive(): it also fails once a newer call has raised the counter, for example
    // when this call holds 4 and _generation is 5.
    const auto current = [&] { return alive(self) && self->_generation == generation; };
    if (_disposed)
        co_return;

    // The trimmed unit is used for the lookup, the backend and the store alike, so " run " and
    // "run" share one cache entry.
    const QString trimmed = unit.trimmed();
    if (trimmed.isEmpty() || !capture_native::protocol::isEnglishTarget(targetLanguage))
        co_return;

    // The updates before the backend call: a failed channel call ends this call quietly.
    try {
        // Checked before the cache and the backend, so junk costs neither a lookup nor a request.
        if (capture_core::isLikelyJunk(trimmed) || capture_core::isLikelyGibberish(trimmed)) {
            co_await _native.updateOverlayExplanation(Phase::NotAWord);
            co_return;
        }
        std::optional<ExplanationParts> cached;
        try {
            cached = _lookupCachedExplanation(trimmed, targetLanguage, explanationLanguage);
        } catch (const std::exception&) {
            // An unreadable cache is a miss: the backend still answers.
        }
        if (cached) {
            co_await sendReady(*cached);
            co_return;
        }
        co_await _native.updateOverlayExplanation(Phase::Loading);
    } catch (const std::exception&) {
        co_return;
    }
    // Only liveness matters here: a call overtaken while Loading was being sent still asks the
    // backend, and current() drops its answer afterwards.
    if (!alive(self))
        co_return;

    // co_await is not allowed inside a catch handler, so the handlers below only record the
    // failure and it is sent after them.
    bool failed = false;
    std::optional<QString> problem;
    try {
        const api::ExplainResult answer =
            co_await _api.explain(trimmed, targetLanguage, explanationLanguage);
        if (!current())
            co_return;
        if (answer.status == api::ExplainStatus::notAWord) {
            co_await _native.updateOverlayExplanation(Phase::NotAWord);
            co_return;
        }
        if (!answer.explanation || !hasAnySense(*answer.explanation)) {
            co_await _native.updateOverlayExplanation(Phase::Failed);
            co_return;
        }
        const ExplanationParts parts = explanationParts(*answer.explanation);
        co_await sendReady(parts);
        // Checks alive() and not current(): the parts belong to this call's own key, so they are
        // worth storing even if a newer call began during the send.
        if (!alive(self))
            co_return;
        _storeExplanation(trimmed, targetLanguage, explanationLanguage, parts.summary, parts.origin,
                          parts.readings);
    } catch (const api::BackendUnavailable& unavailable) {
        // This handler stands before the general one so that the backend's own message is kept and
        // passed to the host; other failures are sent without text.
        failed = true;
        problem = unavailable.message();
    } catch (const std::exception&) {
        failed = true;
    }
    if (!failed || !current())
        co_return;
    try {
        if (problem)
            co_await _native.failOverlayExplanation(*problem);
        else
            co_await _native.updateOverlayExplanation(Phase::Failed);
    } catch (const std::exception&) {
        // The overlay is gone; there is nobody left to tell.
    }
}

} // namespace tarvelo
