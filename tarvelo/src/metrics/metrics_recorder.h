#pragma once

#include "capture_native/ui/capture_native_platform.h"
#include "tarvelo_api/src/client.h"
#include "tarvelo_local_store/src/local_store.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace tarvelo::metrics {

// One journal entry the drain applied: the entry's row identifier and the local word row it
// landed in.
struct DrainedCapture {
    QString journalRowId;
    QString wordRowId;
};

// Turns the host's capture lifecycle reports, failed captures and claim attempts into usage
// metrics. Each event is written to the local store's metric buffer as it is recorded (the
// store caps the buffer), then the buffer is uploaded oldest first in batches through
// postMetrics, one upload at a time; there is no timer, so what stays buffered goes with
// the next event or the next start. No failure reaches the user: a batch the backend
// refuses (400–499) is dropped, any other failure keeps it; a store failure while
// recording is logged and loses that event.
//
// Main thread only. `api`, `lifecycle` and `store` must outlive the recorder; once
// dispose() has run the store may be closed, and an upload still in flight then changes
// nothing. The recorder may be destroyed with an upload in flight; destruction disposes.
class MetricsRecorder : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;

    static constexpr int kBatchSize = 50;
    // Completed captures waiting for the drain (or the drain for their report).
    static constexpr int kMaxPendingCompleted = 256;

    // `installId` is the host's install identifier; `appVersion` none leaves it out of the
    // batches. `clock` gives milliseconds since 1970 (the wall clock when empty).
    MetricsRecorder(api::TarveloApi& api, std::optional<QString> appVersion, QString installId,
                    capture_native::CaptureNativePlatform& lifecycle,
                    local_store::LocalStore& store, Clock clock = {});

    // Listens to the lifecycle reports (once, however often it is called) and starts an
    // upload of what is buffered without waiting for it.
    void start();
    ~MetricsRecorder() override;

    // Stops listening and recording; pending completed captures are forgotten. The rows of
    // an upload in flight are deleted as sent, so no event reaches the backend twice; the
    // other buffered rows stay for the next start.
    void dispose();

    // The drain applied these journal entries: each completes the "capture_completed" of
    // its entry once that capture's "completed" report is known, in either order.
    void onCaptureDrained(const QList<DrainedCapture>& drained);
    // Client row ids of local words sent in one claim batch, or accepted by it: one event
    // each, in order, then one upload; nothing at all for an empty list.
    void recordSyncAttempted(const QStringList& clientRowIds);
    void recordSyncAccepted(const QStringList& clientRowIds);
    // The capture stream reported an error.
    void recordCaptureFailed();

    // Uploads the buffer until it is empty or an upload fails. Returns at once while
    // another flush runs (that one takes the new rows in its next pass) or after dispose().
    // Throws local_store::sqlite::Error when the store fails; upload failures never throw.
    QCoro::Task<void> flush();

private:
    enum class Upload { sent, refused, failed };

    struct PendingCompleted {
        QString journalRowId;
        std::optional<api::Json> metadata;
        std::optional<QString> wordRowId;
    };

    void onLifecycle(const capture_native::protocol::CaptureLifecycleEvent& report);
    void join(const QString& journalRowId, std::optional<api::Json> metadata,
              std::optional<QString> wordRowId);
    void recordSync(const char* eventType, const QStringList& clientRowIds);
    void record(const api::MetricEvent& event);
    // Writes one event to the buffer; false (logged) when the store failed.
    bool buffer(const api::MetricEvent& event);
    // A flush nobody waits for: its store failure is logged.
    QCoro::Task<void> flushInBackground();
    QCoro::Task<Upload> send(std::vector<api::MetricEvent> events);

    api::TarveloApi& _api;
    std::optional<QString> _appVersion;
    QString _installId;
    capture_native::CaptureNativePlatform& _lifecycle;
    local_store::LocalStore& _store;
    Clock _clock;
    bool _flushing = false;
    bool _disposed = false;
    // The highest buffered row of the upload in flight.
    std::optional<std::int64_t> _inFlightThrough;
    QMetaObject::Connection _subscription;
    // Oldest first.
    QList<PendingCompleted> _pending;
};

} // namespace tarvelo::metrics
