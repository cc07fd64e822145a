/*
 * Runs the SQLite wrapper against a real file in a temporary folder, with a fresh table for each
 * test. Statements come from the connection's prepare, are bound, stepped and read by column name,
 * and go back to a cache when they end. Failures are expected as exceptions carrying SQLite's own
 * codes. The later tests cover what depends on lifetime and locking: rollback by scope, a
 * statement that outlives the close, and two connections writing to one file.
 */
#include "tarvelo_local_store/src/sqlite_database.h"
#include "tarvelo_local_store/src/sqlite_error.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace tarvelo::local_store::sqlite {
namespace {

class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp at once and makes the framework skip the test body, so
        // no database is opened at a bad path.
        ASSERT_TRUE(_folder.isValid());
        db = Database::open(path());
        db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, size INTEGER)");
    }

    void insert(std::int64_t id, const std::optional<QString>& name) {
        db.prepare("INSERT INTO t(id, name) VALUES(?, ?)").bindAll(id, name).run();
    }

    // A NULL name is listed as "-", which keeps a row without a name distinct from no row at all:
    // one such row gives "-", an empty table gives an empty string.
    QString names() {
        Statement select = db.prepare("SELECT name FROM t ORDER BY id");
        QStringList all;
        while (select.step())
            all.append(select.optionalText("name").value_or(QStringLiteral("-")));
        return all.join(QLatin1Char(','));
    }

    QString path() const { return _folder.filePath(QStringLiteral("t.db")); }

private:
    QTemporaryDir _folder; // outlives the connection

protected:
    Database db;
};

TEST_F(SqliteTest, ReusedStatementStartsAfresh) {
    insert(1, QStringLiteral("a"));
    insert(2, QStringLiteral("b"));
    {
        Statement first = db.prepare("SELECT name FROM t WHERE id >= ? ORDER BY id");
        // With id >= 1 the pending row is "a". The second statement binds 2 and must land on "b"
        // without moving the first or changing its binding.
        first.bindAll(1);
        ASSERT_TRUE(first.step()); // left with a row pending
        // The same SQL while the first is in use is a statement of its own.
        Statement second = db.prepare("SELECT name FROM t WHERE id >= ? ORDER BY id");
        second.bindAll(2);
        ASSERT_TRUE(second.step());
        EXPECT_EQ(second.text("name"), QStringLiteral("b"));
        EXPECT_EQ(first.text("name"), QStringLiteral("a"));
    }
    // Back from the cache: reset, bindings cleared (NULL matches nothing).
    Statement again = db.prepare("SELECT name FROM t WHERE id >= ? ORDER BY id");
    EXPECT_FALSE(again.step());
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the reset
    // has to come before bindAll.
    again.reset();
    again.bindAll(2);
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.text("name"), QStringLiteral("b"));
}

TEST_F(SqliteTest, ErrorKeepsSqlitesCodeAndMessage) {
    insert(1, QStringLiteral("a"));
    try {
        insert(1, QStringLiteral("again"));
        // Reached only if the insert does not throw. Without it the test would pass silently,
        // because the checks sit in the catch block.
        ADD_FAILURE() << "inserted";
    } catch (const Error& error) {
        // The extended code carries the primary one in its low byte: 1555 for the primary key, and
        // 1555 & 255 is 19, the general constraint code.
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT_PRIMARYKEY);
        EXPECT_EQ(error.primaryCode(), SQLITE_CONSTRAINT);
        EXPECT_EQ(error.message(), QStringLiteral("UNIQUE constraint failed: t.id"));
    }
    // The failed statement can run again.
    insert(2, QStringLiteral("b"));
    EXPECT_EQ(names(), QStringLiteral("a,b"));

    try {
        db.exec("SELECT x FROM nowhere");
        ADD_FAILURE() << "ran";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), SQLITE_ERROR);
        EXPECT_EQ(error.message(), QStringLiteral("no such table: nowhere"));
    }
}

TEST_F(SqliteTest, ColumnsAreReadByNameAndKind) {
    db.prepare("INSERT INTO t(id, name, size) VALUES(?, ?, ?)")
        .bindAll(1, QStringLiteral("caf\u00E9 \U0001F600"), nullptr)
        .run();
    Statement row = db.prepare("SELECT id, name, size FROM t");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.integer("id"), 1);
    EXPECT_EQ(row.text("name"), QStringLiteral("caf\u00E9 \U0001F600"));
    EXPECT_TRUE(row.isNull("size"));
    EXPECT_EQ(row.optionalInteger("size"), std::nullopt);
    // The reads share one current row, so a failed read must leave that row readable for the next
    // case. The last case shows that the optional form excuses NULL only: an integer is still
    // refused as text.
    struct Case {
        const char* name;
        std::function<void()> read;
        int code;
    } cases[] = {
        {"unknown column", [&] { row.text("nope"); }, SQLITE_RANGE},
        {"NULL as text", [&] { row.text("size"); }, SQLITE_MISMATCH},
        {"text as integer", [&] { row.integer("name"); }, SQLITE_MISMATCH},
        {"integer as text", [&] { row.optionalText("id"); }, SQLITE_MISMATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read();
            ADD_FAILURE() << "read";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), c.code);
        }
    }
}

TEST_F(SqliteTest, TransactionRollsBackUnlessCommitted) {
    try {
        Transaction transaction(db);
        insert(1, QStringLiteral("a"));
        // The repeated id throws before commit is reached. Unwinding then destroys the
        // transaction, which must also take back the first insert, although that one succeeded.
        insert(1, QStringLiteral("duplicate"));
        transaction.commit();
    } catch (const Error&) {
    }
    EXPECT_EQ(names(), QString());
    {
        Transaction transaction(db);
        insert(2, std::nullopt);
        transaction.commit();
    }
    EXPECT_EQ(names(), QStringLiteral("-"));
}

TEST_F(SqliteTest, StatementMayOutliveItsClosedDatabase) {
    insert(1, QStringLiteral("a"));
    // Declared in the test body, so it is still alive when the connection closes below and ends
    // only when the test returns.
    Statement select = db.prepare("SELECT name FROM t");
    db.close();
    EXPECT_FALSE(db.isOpen());
    try {
        db.prepare("SELECT 1");
        ADD_FAILURE() << "prepared";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), SQLITE_MISUSE);
    }
    // Ending the statement after the close finalizes it; nothing is touched twice.
}

// Waiting has to happen before the first read. In WAL mode, a transaction that reads first and
// asks for the write lock later holds a snapshot that the other's commit makes stale, and SQLite
// then fails the write at once, whatever the busy timeout.
TEST_F(SqliteTest, ATransactionWaitsForAnotherProcessesWriteToEnd) {
    // Another connection to the file in the middle of a write holds its lock.
    Database other = Database::open(path());
    // A plain BEGIN takes no lock yet; the INSERT after it does. Both run before the thread
    // starts, so the lock is surely held when the transaction below begins.
    other.exec("BEGIN");
    other.exec("INSERT INTO t(id, name) VALUES(1, 'a')");
    std::thread finish([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        other.exec("COMMIT");
    });
    // Reads, then writes: the write must not fail on the other's lock.
    EXPECT_NO_THROW({
        Transaction transaction(db);
        names();
        insert(2, QStringLiteral("b"));
        transaction.commit();
    });
    // The thread uses the other connection by reference, so it must end before that goes out of
    // scope. Destroying a thread that was not joined would also terminate the process.
    finish.join();
    EXPECT_EQ(names(), QStringLiteral("a,b"));
}

} // namespace
} // namespace tarvelo::local_store::sqlite
