#include "backend/storage/src/sqlite_database.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace tarvelo::backend::storage {
namespace {

class SqliteDatabaseTest : public ::testing::Test {
protected:
    std::string path(const char* name) const {
        return folder.filePath(QString::fromUtf8(name)).toStdString();
    }
    QTemporaryDir folder;
};

TEST_F(SqliteDatabaseTest, ATransactionThatThrowsLeavesNothing) {
    auto db = SqliteDatabase::open(path("a.sqlite"));
    db->transaction([](Transaction& tx) { tx.execute("CREATE TABLE t (v BIGINT)"); });
    EXPECT_THROW(db->transaction([](Transaction& tx) {
        tx.execute("INSERT INTO t (v) VALUES (?)", {std::int64_t(1)});
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_THROW(
        db->transaction([](Transaction& tx) { tx.execute("INSERT INTO nowhere VALUES (1)"); }),
        StorageError);
    const auto count = db->transaction(
        [](Transaction& tx) { return tx.single("SELECT COUNT(*) AS n FROM t")->integer("n"); });
    EXPECT_EQ(count, 0);
}

TEST_F(SqliteDatabaseTest, ValuesComeBackAsTheyWent) {
    auto db = SqliteDatabase::open(path("a.sqlite"));
    const Row row = db->transaction([](Transaction& tx) {
        tx.execute("CREATE TABLE t (a TEXT, b BIGINT, c DOUBLE PRECISION, d TEXT)");
        tx.execute("INSERT INTO t VALUES (?, ?, ?, ?)",
                   {std::string("it's; DROP TABLE t"), std::int64_t(1) << 40, 0.25, nullptr});
        return *tx.single("SELECT * FROM t");
    });
    EXPECT_EQ(row.text("a"), "it's; DROP TABLE t");
    EXPECT_EQ(row.integer("b"), std::int64_t(1) << 40);
    EXPECT_EQ(row.real("c"), 0.25);
    EXPECT_FALSE(row.optionalText("d"));
    EXPECT_THROW(row.integer("a"), StorageError);
    EXPECT_THROW(row.text("missing"), StorageError);
}

TEST_F(SqliteDatabaseTest, TheFileIsOwnerOnlyInWalMode) {
    auto db = SqliteDatabase::open(path("a.sqlite"));
    const std::string mode = db->transaction(
        [](Transaction& tx) { return tx.single("PRAGMA journal_mode")->text("journal_mode"); });
    EXPECT_EQ(mode, "wal");
    struct stat info {};
    ASSERT_EQ(::stat(path("a.sqlite").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SqliteDatabaseTest, ASymbolicLinkIsNotOpened) {
    ASSERT_TRUE(QFile::link(QString::fromStdString(path("target.sqlite")),
                            QString::fromStdString(path("link.sqlite"))));
    EXPECT_THROW(SqliteDatabase::open(path("link.sqlite")), StorageError);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("target.sqlite"))));
}

TEST_F(SqliteDatabaseTest, TransactionsFromManyThreadsDoNotInterleave) {
    auto db = SqliteDatabase::open(path("a.sqlite"));
    db->transaction([](Transaction& tx) { tx.execute("CREATE TABLE counter (n BIGINT)"); });
    db->transaction([](Transaction& tx) { tx.execute("INSERT INTO counter VALUES (0)"); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&db] {
            for (int i = 0; i < 50; ++i) {
                db->transaction([](Transaction& tx) {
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

} // namespace
} // namespace tarvelo::backend::storage
