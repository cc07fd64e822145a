/*
 * Checks that a folder-based lock has one owner at a time, that its folder and file are private to
 * the user, and that a folder that cannot be made is reported as a state of its own. The lock
 * lasts as long as its object, so the tests take and release it by creating and destroying
 * instances.
 */
#include "host_app/instance_lock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using tarvelo::host_app::InstanceLock;
using State = InstanceLock::State;

namespace {

// Gives 0 when stat fails, which matches none of the rights expected below, so a missing path
// fails the test.
mode_t rightsOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

TEST(InstanceLock, OneOwnerAtATimeUntilItEnds) {
    QTemporaryDir world;
    const QString folder = world.filePath(QStringLiteral("Tarvelo"));
    auto first = std::make_unique<InstanceLock>(folder);
    ASSERT_EQ(first->state(), State::owned);
    EXPECT_EQ(rightsOf(folder), 0700u);
    EXPECT_EQ(rightsOf(first->path()), 0600u);

    // Each launch opens the file anew, as a second process would.
    EXPECT_EQ(InstanceLock(folder).state(), State::heldByAnother);
    // The refused instance above is already destroyed. Its end must not free the first one's lock,
    // as closing a descriptor would with POSIX record locks inside one process.
    EXPECT_EQ(InstanceLock(folder).state(), State::heldByAnother);

    first.reset();
    EXPECT_EQ(InstanceLock(folder).state(), State::owned);
}

TEST(InstanceLock, FolderThatCannotBeMadeLeavesTheLockUnavailable) {
    QTemporaryDir world;
    QFile blocker(world.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent is a regular file, so no directory can be created beneath it.
    EXPECT_EQ(InstanceLock(blocker.fileName() + QStringLiteral("/Tarvelo")).state(),
              State::unavailable);
    EXPECT_EQ(InstanceLock(QString()).state(), State::unavailable);
}

} // namespace
