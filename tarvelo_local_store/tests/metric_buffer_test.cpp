/*
 * Tests the store's metric buffer through its public calls, while the fixture's second connection
 * reads and corrupts the drop counter kept in the meta table.
 */
#include "tarvelo_local_store/tests/store_fixture.h"

namespace tarvelo::local_store::testing {
namespace {

using MetricBufferTest = StoreTest;

QString payload(int i) {
    return QStringLiteral(R"({"n":%1})").arg(i);
}

TEST_F(MetricBufferTest, CapDropsTheOldestAndCountsThem) {
    for (int i = 1; i <= 1000; ++i)
        ASSERT_EQ(store.enqueueMetric(payload(i), i), i);
    EXPECT_EQ(meta(QStringLiteral("metric_dropped")), std::nullopt);

    // Row 1001 pushes out the row with seq 1, so the returned count stays at 1000 and seq 2 is now
    // the oldest.
    EXPECT_EQ(store.enqueueMetric(payload(1001), 1001), 1000);
    EXPECT_EQ(meta(QStringLiteral("metric_dropped")), QStringLiteral("1"));
    EXPECT_EQ(store.metricBatch(1).at(0), (MetricRecord{payload(2), 2}));

    // An unreadable counter restarts from zero: this second drop gives 1, not 2, and the enqueue
    // itself still succeeds.
    raw.exec("UPDATE meta SET value = 'junk' WHERE key = 'metric_dropped'");
    EXPECT_EQ(store.enqueueMetric(payload(1002), 1002), 1000);
    EXPECT_EQ(meta(QStringLiteral("metric_dropped")), QStringLiteral("1"));
    EXPECT_EQ(store.metricBufferCount(), 1000);
}

TEST_F(MetricBufferTest, BatchesAreOldestFirstAndSeqsAreNeverReused) {
    for (int i = 1; i <= 5; ++i)
        store.enqueueMetric(payload(i), i);
    const QList<MetricRecord> batch = store.metricBatch(3);
    ASSERT_EQ(batch.size(), 3);
    EXPECT_EQ(batch[0], (MetricRecord{payload(1), 1}));
    EXPECT_EQ(batch[2], (MetricRecord{payload(3), 3}));

    store.deleteMetricsThrough(batch.last().seq);
    EXPECT_EQ(store.metricBufferCount(), 2);
    EXPECT_EQ(store.metricBatch(50).at(0).seq, 4);

    // Emptying the buffer must not restart the numbering: the next row gets seq 6, so repeating a
    // delete through 5 cannot take it.
    store.deleteMetricsThrough(5);
    store.enqueueMetric(payload(6), 6);
    EXPECT_EQ(store.metricBatch(50), (QList<MetricRecord>{{payload(6), 6}}));
}

} // namespace
} // namespace tarvelo::local_store::testing
