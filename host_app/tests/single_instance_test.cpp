/*
 * Checks how a later launch finds the running instance over a local socket and hands it a request
 * to reopen or a command. The order mirrors a launch: ask first, and listen only if nobody
 * answers. Both ends live in this process, so signals are awaited with waitUntil() while events
 * run. Each test uses its own instance name, which keeps its socket apart from those of the
 * others.
 */
#include "host_app/single_instance.h"
#include "tests/support/async_wait.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <gtest/gtest.h>

using tarvelo::host_app::commandFromArguments;
using tarvelo::host_app::InstanceCommand;
using tarvelo::host_app::SingleInstance;
using tarvelo::testing::waitUntil;

namespace {

TEST(SingleInstance, ALaterLaunchAsksTheRunningOneToReopenAndIsToldToExit) {
    SingleInstance first(QStringLiteral("org.tarvelo.Test.reopen"));
    // Asking before anyone listens must give false; that is how a launch learns that it is the
    // first.
    ASSERT_FALSE(first.askRunningInstanceToReopen()) << "nobody runs yet";
    ASSERT_TRUE(first.listen());
    int reopens = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopens; });

    SingleInstance second(QStringLiteral("org.tarvelo.Test.reopen"));
    EXPECT_TRUE(second.askRunningInstanceToReopen());
    // The signal may come only after the asking call has returned, so it is awaited rather than
    // read at once.
    EXPECT_TRUE(waitUntil([&] { return reopens == 1; }));

    // A launch that lost the race to listen leaves the running instance its socket.
    SingleInstance third(QStringLiteral("org.tarvelo.Test.reopen"));
    // Failing to listen must not remove the socket file, or the request that follows would find
    // nobody.
    EXPECT_FALSE(third.listen());
    EXPECT_TRUE(third.askRunningInstanceToReopen());
    EXPECT_TRUE(waitUntil([&] { return reopens == 2; }));
}

TEST(SingleInstance, ALaterLaunchsCommandReachesTheRunningOne) {
    SingleInstance running(QStringLiteral("org.tarvelo.Test.command"));
    ASSERT_TRUE(running.listen());
    QList<InstanceCommand> received;
    int reopens = 0;
    QObject::connect(&running, &SingleInstance::commandRequested,
                     [&](InstanceCommand command) { received << command; });
    QObject::connect(&running, &SingleInstance::reopenRequested, [&] { ++reopens; });

    // The last case puts an unrelated option first, so the command has to be found beyond the
    // first argument.
    const struct Case {
        QStringList arguments;
        InstanceCommand command;
    } cases[] = {
        {{"tarvelo", "--capture"}, InstanceCommand::capture},
        {{"tarvelo", "--review"}, InstanceCommand::review},
        {{"tarvelo", "-v", "--word-book"}, InstanceCommand::wordBook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const auto command = commandFromArguments(c.arguments);
        // Also fails when no command was recognised, so the dereference below has a value.
        ASSERT_EQ(command, c.command);
        SingleInstance later(QStringLiteral("org.tarvelo.Test.command"));
        EXPECT_TRUE(later.askRunningInstance(*command));
        EXPECT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
        // QList::value() gives a default value for an empty list where indexing would assert, so a
        // timed-out wait ends as a plain failure.
        EXPECT_EQ(received.value(0), c.command);
        // Emptied for each case; otherwise the next wait would be satisfied by the previous
        // command.
        received.clear();
    }
    EXPECT_EQ(commandFromArguments({QStringLiteral("tarvelo")}), std::nullopt);
    // A command is not a request for the window.
    EXPECT_EQ(reopens, 0);
}

TEST(SingleInstance, TheSocketIsTheUsersOwnInTheRuntimeFolder) {
    SingleInstance instance(QStringLiteral("org.tarvelo.Test.private"));
    ASSERT_TRUE(instance.listen());
    const QFileInfo socket(instance.socketPath());
    EXPECT_EQ(socket.absolutePath(),
              QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    // Only the group and other read and write bits are kept by the mask, and none may be set. The
    // owner's bits are left out of the comparison.
    EXPECT_EQ(socket.permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST(SingleInstance, ASocketLeftByACrashedInstanceIsReplaced) {
    const QString name = QStringLiteral("org.tarvelo.Test.stale");
    QString path;
    {
        // A listener that dies without removing its socket file, as a crash would.
        SingleInstance crashed(name);
        // This instance never listens; it only yields the path. The plain file created there
        // afterwards plays the part of the leftover socket.
        path = crashed.socketPath();
    }
    QFile leftover(path);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    SingleInstance next(name);
    EXPECT_FALSE(next.askRunningInstanceToReopen());
    // Binding a local socket fails while a file occupies its path, so success here means that the
    // leftover was cleared away.
    ASSERT_TRUE(next.listen());
    int reopens = 0;
    QObject::connect(&next, &SingleInstance::reopenRequested, [&] { ++reopens; });
    SingleInstance later(name);
    EXPECT_TRUE(later.askRunningInstanceToReopen());
    EXPECT_TRUE(waitUntil([&] { return reopens == 1; }));
}

TEST(SingleInstance, OtherTalkOnTheSocketIsIgnored) {
    SingleInstance instance(QStringLiteral("org.tarvelo.Test.noise"));
    ASSERT_TRUE(instance.listen());
    int reopens = 0;
    QObject::connect(&instance, &SingleInstance::reopenRequested, [&] { ++reopens; });

    QLocalSocket client;
    client.connectToServer(instance.socketPath());
    ASSERT_TRUE(client.waitForConnected(1000));
    // A complete line, ended by a newline, but not a request the instance knows.
    client.write("show me everything\n");
    ASSERT_TRUE(client.waitForBytesWritten(1000));
    client.disconnectFromServer();
    SingleInstance later(QStringLiteral("org.tarvelo.Test.noise"));
    EXPECT_TRUE(later.askRunningInstanceToReopen());
    // The genuine request comes after the noise, so a count of one, still one after the drain,
    // shows that the noise was not taken for a request.
    EXPECT_TRUE(waitUntil([&] { return reopens == 1; }));
    tarvelo::testing::drainEvents();
    EXPECT_EQ(reopens, 1);
}

TEST(SingleInstance, ALineTooLongOrASilentPeerIsDropped) {
    using namespace std::chrono_literals;
    // The short limit of 300 ms lets the silent peer be dropped within the test's wait.
    SingleInstance instance(QStringLiteral("org.tarvelo.Test.limits"), nullptr, 300ms);
    ASSERT_TRUE(instance.listen());
    int reopens = 0;
    QObject::connect(&instance, &SingleInstance::reopenRequested, [&] { ++reopens; });

    QLocalSocket flood;
    flood.connectToServer(instance.socketPath());
    ASSERT_TRUE(flood.waitForConnected(1000));
    // One mebibyte without a newline, so the server never sees the end of a line and has to stop
    // reading by size or time.
    flood.write(QByteArray(1024 * 1024, 'x'));
    // The client must keep pushing its buffered bytes while the server's events run, so each poll
    // writes for up to 10 ms and then looks for the disconnect.
    EXPECT_TRUE(waitUntil([&] {
        flood.waitForBytesWritten(10);
        return flood.state() == QLocalSocket::UnconnectedState;
    }));

    QLocalSocket silent;
    silent.connectToServer(instance.socketPath());
    ASSERT_TRUE(silent.waitForConnected(1000));
    // This peer sends nothing at all, so only the server can end the connection.
    EXPECT_TRUE(waitUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; }));

    // A launch still gets through.
    SingleInstance later(QStringLiteral("org.tarvelo.Test.limits"));
    EXPECT_TRUE(later.askRunningInstanceToReopen());
    EXPECT_TRUE(waitUntil([&] { return reopens == 1; }));
}

} // namespace
