/*
 * Checks the promises of a Database against a fresh store: a transaction applies whole or not at
 * all, values survive the trip, concurrent transactions lose no updates, and reads see committed
 * data only. Each fixture test opens its own Database objects on the store and takes results out
 * as the lambda's return value. The dialect test needs no store and only compares strings.
 */
#include "backend/storage/src/postgres_dialect.h"
#include "backend/storage/tests/test_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace tarvelo::backend::storage {
namespace {

class DatabaseTest : public ::testing::Test {
protected:
    // Declared before the store, which is built from its path, and so also destroyed after it.
    QTemporaryDir folder;
    testing::FreshStore store{folder.path().toStdString()};
};

TEST_F(DatabaseTest, ATransactionThatThrowsLeavesNothing) {
    auto db = store.open();
    // Committed on its own, so the table is still there to count after the next transactions fail.
    db->transaction([](Transaction& tx) { tx.execute("CREATE TABLE t (v BIGINT)"); });
    EXPECT_THROW(db->transaction([](Transaction& tx) {
        tx.execute("INSERT INTO t (v) VALUES (?)", {std::int64_t(1)});
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    // The work's own exception came through unchanged above; an error in the SQL comes out as
    // StorageError.
    EXPECT_THROW(
        db->transaction([](Transaction& tx) { tx.execute("INSERT INTO nowhere VALUES (1)"); }),
        StorageError);
    const auto count = db->transaction(
        [](Transaction& tx) { return tx.single("SELECT COUNT(*) AS n FROM t")->integer("n"); });
    EXPECT_EQ(count, 0);
}

TEST_F(DatabaseTest, ValuesComeBackAsTheyWent) {
    auto db = store.open();
    const Row row = db->transaction([](Transaction& tx) {
        tx.execute("CREATE TABLE t (a TEXT, b BIGINT, c DOUBLE PRECISION, d TEXT)");
        // The quote and semicolon would break SQL built by pasting, 2^40 does not fit in 32 bits,
        // and 0.25 is exact in binary, so it can be compared for equality.
        tx.execute("INSERT INTO t VALUES (?, ?, ?, ?)",
                   {std::string("it's; DROP TABLE t"), std::int64_t(1) << 40, 0.25, nullptr});
        return *tx.single("SELECT * FROM t");
    });
    EXPECT_EQ(row.text("a"), "it's; DROP TABLE t");
    EXPECT_EQ(row.integer("b"), std::int64_t(1) << 40);
    EXPECT_EQ(row.real("c"), 0.25);
    EXPECT_FALSE(row.optionalText("d"));
    // A wrong type and an unknown column throw instead of giving a default.
    EXPECT_THROW(row.integer("a"), StorageError);
    EXPECT_THROW(row.text("missing"), StorageError);
}

// Two connections, as two server processes on one store have.
TEST_F(DatabaseTest, TransactionsFromManyThreadsAndConnectionsDoNotInterleave) {
    auto db = store.open();
    auto other = store.open();
    db->transaction([](Transaction& tx) { tx.execute("CREATE TABLE counter (n BIGINT)"); });
    db->transaction([](Transaction& tx) { tx.execute("INSERT INTO counter VALUES (0)"); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Odd threads take one, even threads the other: four each.
        Database& database = t % 2 ? *db : *other;
        threads.emplace_back([&database] {
            for (int i = 0; i < 50; ++i) {
                database.transaction([](Transaction& tx) {
                    // Two transactions that both read 7 would both write 8 and lose a step; run as
                    // if alone, 8 threads of 50 steps reach 400.
                    const auto n = tx.single("SELECT n FROM counter")->integer("n");
                    tx.execute("UPDATE counter SET n = ?", {n + 1});
                });
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(db->transaction(
                  [](Transaction& tx) { return tx.single("SELECT n FROM counter")->integer("n"); }),
              400);
}

// A read waits for no writer, sees only what was committed and cannot write.
TEST_F(DatabaseTest, AReadRunsBesideAWriteAndSeesWhatWasCommitted) {
    auto db = store.open();
    db->transaction([](Transaction& tx) {
        tx.execute("CREATE TABLE t (v BIGINT)");
        tx.execute("INSERT INTO t VALUES (1)");
    });
    const auto count = [&] {
        return db->reading(
            [](Transaction& tx) { return tx.single("SELECT COUNT(*) AS n FROM t")->integer("n"); });
    };
    // No count is negative, so -1 would show that the read gave no answer.
    std::int64_t seenDuringWrite = -1;
    db->transaction([&](Transaction& tx) {
        tx.execute("INSERT INTO t VALUES (2)");
        // On another thread, as another request would read; on SQLite the writer's lock is
        // held here.
        std::thread([&] { seenDuringWrite = count(); }).join();
    });
    // The join kept the transaction open until the read was done, so the second row was not yet
    // committed.
    EXPECT_EQ(seenDuringWrite, 1);
    EXPECT_EQ(count(), 2);
    EXPECT_THROW(db->reading([](Transaction& tx) { tx.execute("INSERT INTO t VALUES (3)"); }),
                 StorageError);
    EXPECT_EQ(count(), 2);
}

TEST(PostgresDialectTest, PlaceholdersOutsideQuotesAreNumbered) {
    // The quoted marks are copied but not counted, so the second free one is $2.
    EXPECT_EQ(postgresStatement("SELECT a FROM t WHERE b = ? AND c = '?' AND \"d?\" = ?"),
              "SELECT a FROM t WHERE b = $1 AND c = '?' AND \"d?\" = $2");
    EXPECT_EQ(postgresStatement("SELECT 'it''s ?', ?"), "SELECT 'it''s ?', $1");
}

} // namespace
} // namespace tarvelo::backend::storage
