/*
 * Tests that prepareDataDir returns the path of backend.sqlite in a folder only its owner can
 * enter, made or tightened as needed, and throws StorageError for a plain file or an empty path.
 */
#include "backend/storage/src/data_dir.h"
#include "backend/storage/src/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarvelo::backend::storage {
namespace {

// A failed stat gives 0, which cannot pass for 0700; the mask drops the file type bits.
unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(DataDirTest, TheFolderIsMadeOwnerOnly) {
    QTemporaryDir folder;
    const QString fresh = folder.filePath(QStringLiteral("a/b/data"));
    EXPECT_EQ(prepareDataDir(fresh.toStdString()),
              (fresh + QStringLiteral("/backend.sqlite")).toStdString());
    EXPECT_EQ(modeOf(fresh), 0700u);

    const QString open = folder.filePath(QStringLiteral("open"));
    // The mode is set by hand next, as the one mkpath leaves depends on the umask.
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(open.toLocal8Bit().constData(), 0755);
    prepareDataDir(open.toStdString());
    EXPECT_EQ(modeOf(open), 0700u);
}

TEST(DataDirTest, WhatIsNoFolderIsRefused) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_THROW(prepareDataDir(file.fileName().toStdString()), StorageError);
    EXPECT_THROW(prepareDataDir(""), StorageError);
}

} // namespace
} // namespace tarvelo::backend::storage
