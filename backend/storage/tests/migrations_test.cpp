#include "backend/storage/src/migrations.h"
#include "backend/storage/src/schema.h"
#include "backend/storage/src/sqlite_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvelo::backend::storage {
namespace {

TEST(MigrationsTest, EachStepRunsOnceInOrderAndANewerDatabaseIsRefused) {
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("m.sqlite")).toStdString();
    const std::vector<Migration> steps{
        {1, {"CREATE TABLE t (v BIGINT)"}},
        {2, {"INSERT INTO t (v) VALUES (2)", "INSERT INTO t (v) VALUES (3)"}},
    };
    {
        auto db = SqliteDatabase::open(path);
        migrate(*db, {steps[0]});
        EXPECT_EQ(schemaVersion(*db), 1);
        migrate(*db, steps);
        migrate(*db, steps);
        EXPECT_EQ(schemaVersion(*db), 2);
        EXPECT_EQ(db->transaction([](Transaction& tx) {
            return tx.single("SELECT COUNT(*) AS n FROM t")->integer("n");
        }),
                  2);
    }
    auto db = SqliteDatabase::open(path);
    EXPECT_THROW(migrate(*db, {steps[0]}), StorageError);
}

TEST(MigrationsTest, AFailingStepLeavesTheVersionBeforeIt) {
    QTemporaryDir folder;
    auto db = SqliteDatabase::open(folder.filePath(QStringLiteral("m.sqlite")).toStdString());
    EXPECT_THROW(
        migrate(*db, {{1, {"CREATE TABLE a (v BIGINT)"}}, {2, {"CREATE TABLE a (v BIGINT)"}}}),
        StorageError);
    EXPECT_EQ(schemaVersion(*db), 1);
}

TEST(MigrationsTest, TheBackendSchemaApplies) {
    QTemporaryDir folder;
    auto db = SqliteDatabase::open(folder.filePath(QStringLiteral("m.sqlite")).toStdString());
    migrate(*db, backendMigrations());
    EXPECT_EQ(schemaVersion(*db), backendMigrations().back().version);
}

} // namespace
} // namespace tarvelo::backend::storage
