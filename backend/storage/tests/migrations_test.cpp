/*
 * Tests that migrate brings a store to the newest version of a list of steps, and that its record
 * of them holds across repeated runs, reopening, a failing step and servers starting together. The
 * small lists check the rules; the last test runs the real schema.
 */
#include "backend/storage/src/migrations.h"
#include "backend/storage/src/schema.h"
#include "backend/storage/tests/test_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace tarvelo::backend::storage {
namespace {

class MigrationsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    testing::FreshStore store{folder.path().toStdString()};
};

TEST_F(MigrationsTest, EachStepRunsOnceInOrderAndANewerDatabaseIsRefused) {
    const std::vector<Migration> steps{
        {1, {"CREATE TABLE t (v BIGINT)"}},
        {2, {"INSERT INTO t (v) VALUES (2)", "INSERT INTO t (v) VALUES (3)"}},
    };
    {
        auto db = store.open();
        migrate(*db, {steps[0]});
        EXPECT_EQ(schemaVersion(*db), 1);
        // Only step 2 is left to run; the repeat after it finds nothing to do.
        migrate(*db, steps);
        migrate(*db, steps);
        EXPECT_EQ(schemaVersion(*db), 2);
        // Step 2 inserts two rows; running it twice would give 4.
        EXPECT_EQ(db->transaction([](Transaction& tx) {
            return tx.single("SELECT COUNT(*) AS n FROM t")->integer("n");
        }),
                  2);
    }
    // Opened anew, so version 2 must come from the store itself; a list that ends at 1 is then too
    // old.
    auto db = store.open();
    EXPECT_THROW(migrate(*db, {steps[0]}), StorageError);
}

TEST_F(MigrationsTest, AFailingStepLeavesTheVersionBeforeIt) {
    auto db = store.open();
    // Step 2 fails because table a exists, yet step 1 has to stay applied.
    EXPECT_THROW(
        migrate(*db, {{1, {"CREATE TABLE a (v BIGINT)"}}, {2, {"CREATE TABLE a (v BIGINT)"}}}),
        StorageError);
    EXPECT_EQ(schemaVersion(*db), 1);
}

// Servers started at once on a new store: each step applies once, none of them fails.
TEST_F(MigrationsTest, TheBackendSchemaAppliesOnceFromServersStartingTogether) {
    std::vector<std::unique_ptr<Database>> servers;
    for (int i = 0; i < 4; ++i)
        servers.push_back(store.open());
    std::vector<std::thread> starting;
    // An exception leaving a thread ends the process, so a migrate that throws cannot go
    // unnoticed.
    for (auto& server : servers)
        starting.emplace_back([&server] { migrate(*server, backendMigrations()); });
    for (std::thread& thread : starting)
        thread.join();
    // One row per step: a step recorded twice or left out would miss the list's size.
    const auto applied = servers[0]->transaction([](Transaction& tx) {
        return tx.single("SELECT COUNT(*) AS n FROM schema_migrations")->integer("n");
    });
    EXPECT_EQ(applied, static_cast<std::int64_t>(backendMigrations().size()));
    EXPECT_EQ(schemaVersion(*servers[1]), backendMigrations().back().version);
}

} // namespace
} // namespace tarvelo::backend::storage
