/*
 * Stores a batch of usage events in one transaction, skips those over the limits and then trims
 * the table. The returned counts concern this batch alone; older rows removed by the trimming are
 * not part of them.
 */
#include "backend/words/src/metric_rows.h"

#include "backend/storage/src/random_ids.h"

namespace tarvelo::backend::words {

// The trimming reads the arrival time of the row at offset 99999, the 100000th newest, and deletes
// what arrived strictly before it. With fewer rows the subquery gives NULL, the comparison matches
// nothing and no row goes.
api::MetricIngestResult storeMetrics(storage::Database& database,
                                     const std::optional<std::string>& accountId,
                                     const api::MetricBatch& batch, std::int64_t now) {
    return database.transaction([&](storage::Transaction& tx) {
        qint64 accepted = 0;
        qint64 dropped = 0;
        for (const api::MetricEvent& event : batch.events) {
            const std::string metadata = event.metadata.dump();
            // Only accepted events use up the batch limit: of 205 events whose first 3 have
            // oversized metadata, 200 are stored and 5 dropped. An event type that is too long
            // drops the event, while the other long texts below are cut to fit.
            if (static_cast<std::size_t>(accepted) >= kMaxEventsPerBatch ||
                metadata.size() > kMaxMetadataBytes || event.eventType.size() > 64) {
                ++dropped;
                continue;
            }
            tx.execute(
                "INSERT INTO metric_events (id, account_id, install_id, platform, app_version,"
                " event_type, client_row_id, client_ts, metadata, received_at)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {storage::newRowId(),
                 accountId ? storage::Value(*accountId) : storage::Value(nullptr),
                 batch.installId.left(128).toStdString(), batch.platform.left(32).toStdString(),
                 batch.appVersion ? storage::Value(batch.appVersion->left(64).toStdString())
                                  : storage::Value(nullptr),
                 event.eventType.toStdString(),
                 event.clientRowId ? storage::Value(event.clientRowId->left(128).toStdString())
                                   : storage::Value(nullptr),
                 std::int64_t(event.clientTs), metadata, now});
            ++accepted;
        }
        // The oldest go first once the table is full (by arrival: events of one batch arrive
        // together, so it may hold up to one batch more).
        tx.execute("DELETE FROM metric_events WHERE received_at < (SELECT received_at"
                   " FROM metric_events ORDER BY received_at DESC LIMIT 1 OFFSET ?)",
                   {kMaxStoredEvents - 1});
        return api::MetricIngestResult{accepted, dropped};
    });
}

} // namespace tarvelo::backend::words
