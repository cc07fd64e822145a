/*
 * Collects metric events in the local store and uploads them in batches. Lifecycle reports,
 * drained captures and sync calls come in, are written to the store first, and start a background
 * flush that reads them back from there. A "completed" capture is held in memory until both its
 * report and its word id have arrived, in either order. Rows leave the store once a batch was sent
 * or refused, or when the recorder is disposed of during an upload; after other failures they wait
 * for the next flush.
 */
#include "tarvelo/src/metrics/metrics_recorder.h"

#include "tarvelo/src/metrics/lifecycle_metrics.h"
#include "tarvelo_api/src/errors.h"
#include "tarvelo_local_store/src/sqlite_error.h"
#include "tarvelo_text_rules/src/json_nesting.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace tarvelo::metrics {

using api::Json;
using api::MetricEvent;
using capture_native::CaptureNativePlatform;
using capture_native::protocol::CaptureLifecycleEvent;

namespace {

qint64 wallClock() {
    return QDateTime::currentMSecsSinceEpoch();
}

// A buffered payload as an event; none when it is not one.
std::optional<MetricEvent> readPayload(const QString& payload) {
    const std::string utf8 = payload.toStdString();
    // Text nested too deeply is rejected before the parser gets it.
    if (!text_rules::jsonNestingWithin(utf8))
        return std::nullopt;
    // With exceptions off, bad JSON comes back as a discarded value; the try below is for valid
    // JSON that is not a metric event.
    const Json json = Json::parse(utf8, nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    try {
        return MetricEvent::fromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// Keeps references to the API, the lifecycle source and the store, so these must outlive the
// recorder. An empty clock falls back to the system time.
MetricsRecorder::MetricsRecorder(api::TarveloApi& api, std::optional<QString> appVersion,
                                 QString installId, CaptureNativePlatform& lifecycle,
                                 local_store::LocalStore& store, Clock clock)
    : _api(api)
    , _appVersion(std::move(appVersion))
    , _installId(std::move(installId))
    , _lifecycle(lifecycle)
    , _store(store)
    , _clock(clock ? std::move(clock) : Clock(wallClock)) {}

// May be called again: the signal is connected only once, but each call tries to upload what an
// earlier run left in the store.
void MetricsRecorder::start() {
    if (_disposed)
        return;
    if (!_subscription)
        _subscription = connect(&_lifecycle, &CaptureNativePlatform::captureLifecycle, this,
                                &MetricsRecorder::onLifecycle);
    flushInBackground();
}

MetricsRecorder::~MetricsRecorder() {
    dispose();
}

void MetricsRecorder::dispose() {
    if (_disposed)
        return;
    _disposed = true;
    disconnect(_subscription);
    _subscription = {};
    _pending.clear();
    // Nobody will hear how the upload in flight ends, and the backend has most likely taken
    // it: its rows go now, or the next start would send them a second time.
    if (!_inFlightThrough)
        return;
    try {
        // The marker is cleared as it is read. An error from the store is only logged, because the
        // destructor comes through here and must not throw.
        _store.deleteMetricsThrough(*std::exchange(_inFlightThrough, std::nullopt));
    } catch (const local_store::sqlite::Error& error) {
        qWarning("Tarvelo: the metrics just sent stay buffered (%s)", error.what());
    }
}

void MetricsRecorder::onCaptureDrained(const QList<DrainedCapture>& drained) {
    for (const DrainedCapture& capture : drained)
        join(capture.journalRowId, std::nullopt, capture.wordRowId);
}

void MetricsRecorder::recordSyncAttempted(const QStringList& clientRowIds) {
    recordSync("sync_attempted", clientRowIds);
}

void MetricsRecorder::recordSyncAccepted(const QStringList& clientRowIds) {
    recordSync("sync_accepted", clientRowIds);
}

void MetricsRecorder::recordCaptureFailed() {
    // Always "unknown": the capture stream's error carries no kind.
    CaptureLifecycleEvent failed;
    // No timing is needed, since "failed" is the one phase that makes an event without it.
    failed.phase = QStringLiteral("failed");
    onLifecycle(failed);
}

void MetricsRecorder::onLifecycle(const CaptureLifecycleEvent& report) {
    if (_disposed)
        return;
    if (report.phase == QLatin1String("completed")) {
        if (std::optional<Json> metadata = completedMetadata(report))
            join(*report.clientRowId, std::move(metadata), std::nullopt);
        return;
    }
    if (const std::optional<MetricEvent> event = lifecycleEvent(report, _clock()))
        record(*event);
}

// Files one half of a completed capture under its journal row and records the event when both
// halves are there. For example, a drain for row "j1" adds an entry with only the word id; the
// report for "j1" then fills in the metadata, and the event is recorded and the entry removed.
void MetricsRecorder::join(const QString& journalRowId, std::optional<Json> metadata,
                           std::optional<QString> wordRowId) {
    if (_disposed)
        return;
    auto entry = std::find_if(_pending.begin(), _pending.end(), [&](const PendingCompleted& p) {
        return p.journalRowId == journalRowId;
    });
    if (entry == _pending.end()) {
        _pending.append({journalRowId, std::nullopt, std::nullopt});
        entry = _pending.end() - 1;
    }
    if (metadata)
        entry->metadata = std::move(metadata);
    if (wordRowId)
        entry->wordRowId = std::move(wordRowId);

    // The event is built before the erase, which would invalidate `entry`.
    if (entry->metadata && entry->wordRowId) {
        // The event names the local word, which is what the backend knows after a claim.
        const MetricEvent event{QStringLiteral("capture_completed"), *entry->wordRowId, _clock(),
                                std::move(*entry->metadata)};
        _pending.erase(entry);
        record(event);
        return;
    }
    // Halves whose partner never arrives would pile up, so the oldest go first once the limit is
    // passed.
    while (_pending.size() > kMaxPendingCompleted)
        _pending.removeFirst();
}

void MetricsRecorder::recordSync(const char* eventType, const QStringList& clientRowIds) {
    if (_disposed || clientRowIds.isEmpty())
        return;
    // Buffers the whole list before a single flush, so the ids can share a batch.
    for (const QString& id : clientRowIds)
        buffer({QString::fromLatin1(eventType), id, _clock(), Json::object()});
    flushInBackground();
}

void MetricsRecorder::record(const MetricEvent& event) {
    if (buffer(event))
        flushInBackground();
}

// Returns false when the store refuses the row, so a lost metric never disturbs the caller.
bool MetricsRecorder::buffer(const MetricEvent& event) {
    try {
        _store.enqueueMetric(QString::fromStdString(event.toJson().dump()), event.clientTs);
        return true;
    } catch (const local_store::sqlite::Error& error) {
        qWarning("Tarvelo: a %s metric could not be buffered (%s)", qPrintable(event.eventType),
                 error.what());
        return false;
    }
}

// Callers do not await this task, so errors from the store have to be caught and logged here.
QCoro::Task<void> MetricsRecorder::flushInBackground() {
    try {
        co_await flush();
    } catch (const std::exception& error) {
        qWarning("Tarvelo: the metrics upload stopped: the local store failed (%s)", error.what());
    }
}

// Only one upload loop runs at a time. A call made meanwhile returns at once, and its rows are
// still found because the loop reads the store again after each batch that was sent.
QCoro::Task<void> MetricsRecorder::flush() {
    if (_disposed || _flushing)
        co_return;
    _flushing = true;
    // The recorder may be destroyed while the upload is awaited, so this is checked before any
    // member is touched again.
    const QPointer<MetricsRecorder> self(this);
    try {
        for (;;) {
            const QList<local_store::MetricRecord> rows = _store.metricBatch(kBatchSize);
            if (rows.isEmpty())
                break;
            std::int64_t through = 0;
            std::vector<MetricEvent> events;
            for (const local_store::MetricRecord& row : rows) {
                // Rows are deleted up to the highest number seen, readable or not: for rows 4, 5
                // and 7 with 5 unreadable, two events are sent and the deletion runs through 7.
                through = std::max(through, row.seq);
                // Unreadable rows go with their batch: they would block the buffer forever.
                if (std::optional<MetricEvent> event = readPayload(row.payload))
                    events.push_back(std::move(*event));
            }
            // With nothing readable there is nothing to send, so the batch is dropped and the next
            // one is read.
            if (events.empty()) {
                _store.deleteMetricsThrough(through);
                continue;
            }

            // Set before the wait, so that dispose() knows which rows are on their way.
            _inFlightThrough = through;
            const Upload upload = co_await send(std::move(events));
            if (!self)
                co_return;
            // dispose() has dealt with these rows already.
            if (_disposed)
                break;
            _inFlightThrough.reset();
            // The rows stay in the store and the loop ends, as going on would send the same batch
            // again at once.
            if (upload == Upload::failed)
                break;
            _store.deleteMetricsThrough(through);
            if (upload == Upload::refused)
                break;
        }
    } catch (...) {
        // Without this reset a single store error would block later flushes.
        _flushing = false;
        throw;
    }
    _flushing = false;
}

QCoro::Task<MetricsRecorder::Upload> MetricsRecorder::send(std::vector<MetricEvent> events) {
    api::MetricBatch batch;
    batch.installId = _installId;
    batch.appVersion = _appVersion;
    batch.events = std::move(events);
    // Starts as failed, so an error that is not a refusal keeps the rows. A status of 400 makes it
    // refused and the batch is dropped; 503 leaves it failed.
    Upload upload = Upload::failed;
    try {
        co_await _api.postMetrics(std::move(batch));
        upload = Upload::sent;
    } catch (const api::ApiException& refusal) {
        // The backend will never take a batch it refused as malformed; anything else may pass
        // next time.
        if (refusal.status() >= 400 && refusal.status() <= 499)
            upload = Upload::refused;
    } catch (const std::exception&) {
        // Offline, or an answer of the wrong shape: the rows stay buffered.
    }
    co_return upload;
}

} // namespace tarvelo::metrics
