/*
 * Checks the folder paths and the owner-only rule on the real file system. XDG_DATA_HOME must name
 * a writable folder before the tests run, as the paths are compared with it and folders are made
 * below it.
 */
#include "platform/app_paths/app_paths.h"
#include "platform/app_paths/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tarvelo::platform;

TEST(AppPaths, FoldersLieBelowTheUsersDataFolder) {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    EXPECT_EQ(app_paths::moduleFolder(), data + QStringLiteral("/org.tarvelo.Tarvelo/Tarvelo"));
    EXPECT_EQ(app_paths::hostFolder(), data + QStringLiteral("/Tarvelo"));
}

TEST(PrivateFiles, FolderIsCreatedOwnerOnlyEvenWhenItExistedWide) {
    const QString folder = app_paths::hostFolder() + QStringLiteral("/nested");
    QDir().mkpath(folder);
    // Opens the folder to owner, group and others first, so that the narrowing has something to
    // undo.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    EXPECT_EQ(ensurePrivateFolder(folder), std::nullopt);
    const QFile::Permissions permissions = QFileInfo(folder).permissions();
    // Qt keeps the group's rights in 0x00F0 and the others' in 0x000F, so this mask catches a
    // right left to either.
    const QFile::Permissions groupAndOthers(0x00FF);
    EXPECT_FALSE(permissions & groupAndOthers);
    EXPECT_TRUE(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

TEST(PrivateFiles, SymbolicLinkFolderIsRefused) {
    const QString target = app_paths::applicationSupportFolder() + QStringLiteral("/elsewhere");
    const QString link = app_paths::applicationSupportFolder() + QStringLiteral("/linked");
    QDir().mkpath(target);
    // Without the link the call below would simply create a folder and succeed, so the test stops
    // here.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(ensurePrivateFolder(link).has_value());
}
