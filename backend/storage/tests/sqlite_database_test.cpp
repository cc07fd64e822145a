/*
 * Checks how a SQLite store is opened: the journal mode and permission bits of a fresh file, and
 * the refusal of a symbolic link. Each test gets its own temporary folder, which goes away with
 * the fixture.
 */
#include "backend/storage/src/sqlite_database.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarvelo::backend::storage {
namespace {

class SqliteDatabaseTest : public ::testing::Test {
protected:
    std::string path(const char* name) const {
        return folder.filePath(QString::fromUtf8(name)).toStdString();
    }
    QTemporaryDir folder;
};

TEST_F(SqliteDatabaseTest, TheFileIsOwnerOnlyInWalMode) {
    auto db = SqliteDatabase::open(path("a.sqlite"));
    const std::string mode = db->transaction(
        [](Transaction& tx) { return tx.single("PRAGMA journal_mode")->text("journal_mode"); });
    EXPECT_EQ(mode, "wal");
    struct stat info {};
    ASSERT_EQ(::stat(path("a.sqlite").c_str(), &info), 0);
    // The mask keeps the permission bits alone, since st_mode also carries the file type.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SqliteDatabaseTest, ASymbolicLinkIsNotOpened) {
    ASSERT_TRUE(QFile::link(QString::fromStdString(path("target.sqlite")),
                            QString::fromStdString(path("link.sqlite"))));
    EXPECT_THROW(SqliteDatabase::open(path("link.sqlite")), StorageError);
    // The target was never created, so a file there would show that the open had followed the link
    // before it threw.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("target.sqlite"))));
}

} // namespace
} // namespace tarvelo::backend::storage
