/*
 * Buffers metric events in metric_buffer as a queue ordered by seq. Enqueueing trims the oldest
 * rows beyond the cap and adds their number to a running total in the metadata. A consumer reads
 * with metricBatch, then passes the last seq it handled to deleteMetricsThrough.
 */
#include "tarvelo_local_store/src/local_store.h"

namespace tarvelo::local_store {

namespace {

constexpr int kMetricCap = 1000;

} // namespace

int LocalStore::enqueueMetric(const QString& payload, std::int64_t createdAt) {
    sqlite::Database& database = db();
    database.prepare("INSERT INTO metric_buffer(payload, created_at) VALUES(?, ?)")
        .bindAll(payload, createdAt)
        .run();
    const int count = metricBufferCount();
    if (count <= kMetricCap)
        return count;
    // With 1000 rows buffered, the insert makes 1001, so excess is 1 and the row with the lowest
    // seq goes.
    const int excess = count - kMetricCap;
    database
        .prepare("DELETE FROM metric_buffer WHERE seq IN"
                 " (SELECT seq FROM metric_buffer ORDER BY seq ASC LIMIT ?)")
        .bindAll(excess)
        .run();
    // A missing or unparsable total counts as 0; a stored "41" with an excess of 1 becomes "42".
    bool ok = false;
    const qlonglong dropped =
        metaGet(QStringLiteral("metric_dropped")).value_or(QString()).toLongLong(&ok);
    metaSet(QStringLiteral("metric_dropped"), QString::number((ok ? dropped : 0) + excess));
    return kMetricCap;
}

QList<MetricRecord> LocalStore::metricBatch(int limit) {
    // SQLite reads a negative LIMIT as no limit; 0 gives an empty batch.
    sqlite::Statement select =
        db().prepare("SELECT seq, payload FROM metric_buffer ORDER BY seq ASC LIMIT ?");
    select.bindAll(limit);
    QList<MetricRecord> batch;
    while (select.step())
        batch.append({select.text("payload"), select.integer("seq")});
    return batch;
}

void LocalStore::deleteMetricsThrough(std::int64_t seq) {
    db().prepare("DELETE FROM metric_buffer WHERE seq <= ?").bindAll(seq).run();
}

int LocalStore::metricBufferCount() {
    sqlite::Statement count = db().prepare("SELECT COUNT(*) AS n FROM metric_buffer");
    // COUNT(*) without grouping gives one row even for an empty table, so the result of step needs
    // no check.
    count.step();
    return int(count.integer("n"));
}

} // namespace tarvelo::local_store
