#pragma once

#include "capture_native/ui/capture_native.h"
#include "tarvelo/src/capture_flow/explanation_parts.h"
#include "tarvelo_api/src/client.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace tarvelo {

class CaptureRepository;

// Answers the overlay's explanation: from the local cache, else from the backend, pushed to
// the host with updateExplanation. Only the newest explainFor may send anything once the
// backend answered; the updates sent before the backend is asked keep call order.
//
// Main thread only. The client, the plug-in facade and the callbacks must outlive every
// call started. After dispose() or destruction nothing more is sent; calls already sent
// are not cancelled.
class OverlayExplanationController : public QObject {
    Q_OBJECT
public:
    // (surfaceUnit, targetLanguage, explanationLanguage) → the cached parts, or none.
    using LookupCachedExplanation = std::function<std::optional<ExplanationParts>(
        const QString&, const QString&, const QString&)>;
    // (surfaceUnit, targetLanguage, explanationLanguage, summary, origin, readings).
    using StoreExplanation =
        std::function<void(const QString&, const QString&, const QString&, const QString&,
                           const std::optional<OriginParts>&, const QList<ReadingParts>&)>;

    OverlayExplanationController(api::TarveloApi& api, capture_native::CaptureNative& native,
                                 LookupCachedExplanation lookupCachedExplanation,
                                 StoreExplanation storeExplanation, QObject* parent = nullptr);

    // The cache callbacks over the repository's explanation cache; the repository must
    // outlive the controller.
    static LookupCachedExplanation cacheReaderOver(CaptureRepository& repository);
    static StoreExplanation cacheWriterOver(CaptureRepository& repository);

    // Explains `unit` on the overlay. Callers need not wait; the task never throws. An
    // empty unit or a target other than English sends nothing; a junk unit is "not_a_word"
    // at once; a cache hit is "ready" at once; otherwise "loading", then "ready",
    // "not_a_word" or "failed" once the backend answered, unless a newer call started.
    QCoro::Task<void> explainFor(QString explanationLanguage, QString targetLanguage, QString unit);

    int generation() const { return _generation; }

    void dispose() { _disposed = true; }

private:
    // False when this controller went away or was disposed while waiting.
    static bool alive(const QPointer<OverlayExplanationController>& self);
    QCoro::Task<void> sendReady(const ExplanationParts& parts);

    api::TarveloApi& _api;
    capture_native::CaptureNative& _native;
    LookupCachedExplanation _lookupCachedExplanation;
    StoreExplanation _storeExplanation;
    int _generation = 0;
    bool _disposed = false;
};

} // namespace tarvelo
