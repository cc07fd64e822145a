/*
 * Starts the real backend program as a child process and checks what can be seen from outside it:
 * its output, exit code, files and HTTP answers. Tests of a running backend wait for the ready
 * line first, because the port they connect to is read from it. The sign-in test joins the backend
 * and a fake notification service on a private bus and follows the code from the notification back
 * into the API. The last test expects each start to fail, so it waits for the exit instead of a
 * ready line.
 */
#include "backend/app/tests/backend_process.h"
#include "tarvelo_api/tests/outcome.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/private_bus.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>

namespace {

using tarvelo::backend::testing::BackendProcess;
using tarvelo::testing::outcomeOf;
using tarvelo::testing::waitUntil;

// Only the nine permission bits are kept. A path that cannot be read gives 0, so a missing file
// fails a comparison with 0700 or 0600 instead of passing unnoticed.
unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Names a folder inside the temporary one without creating it, so that the mode checked later is
// the one the backend gave it. Cases that need something already at that path put it there
// themselves.
QStringList dataDirArguments(const QTemporaryDir& folder) {
    return {QStringLiteral("--data-dir"), folder.filePath(QStringLiteral("data"))};
}

TEST(BackendProcessTest, ItSaysWhereItListensAnswersHealthAndStopsOnSigterm) {
    QTemporaryDir folder;
    BackendProcess backend(dataDirArguments(folder));
    const QByteArray line = backend.readyLine();
    ASSERT_TRUE(QRegularExpression(
                    QStringLiteral("^tarvelo-backend listening on http://127\\.0\\.0\\.1:[0-9]+$"))
                    .match(QString::fromUtf8(line))
                    .hasMatch())
        << line.constData();
    httplib::Client http("127.0.0.1", backend.port(line));
    const auto health = http.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, R"({"status":"ok"})");

    EXPECT_EQ(modeOf(folder.filePath(QStringLiteral("data"))), 0700u);
    // SQLite keeps the -wal and -shm files beside a database that is open in WAL mode and normally
    // removes them on the last close, so the modes are read while the backend still runs.
    for (const char* file : {"backend.sqlite", "backend.sqlite-wal", "backend.sqlite-shm"})
        EXPECT_EQ(modeOf(folder.filePath(QStringLiteral("data/") + QLatin1String(file))), 0600u)
            << file;

    ASSERT_TRUE(backend.stop());
    // A process killed by SIGTERM would report CrashExit. NormalExit with code 0 shows that the
    // backend caught the signal and ended by itself.
    EXPECT_EQ(backend.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(backend.process.exitCode(), 0);
}

TEST(BackendProcessTest, TheSignInCodeArrivesAsADesktopNotificationAndIsLoggedNowhere) {
    tarvelo::testing::PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    tarvelo::testing::FakeNotificationServer notifications;
    // The service takes its place on the bus before the backend starts, so it is there whenever
    // the backend looks for it.
    ASSERT_TRUE(notifications.registerOn(bus.connect(QStringLiteral("notifications"))));
    QTemporaryDir folder;
    BackendProcess backend(dataDirArguments(folder), bus.address);
    const QByteArray line = backend.readyLine();
    ASSERT_FALSE(line.isEmpty());

    auto api = tarvelo::testing::backendClientFor("http://127.0.0.1:" +
                                                  std::to_string(backend.port(line)));
    ASSERT_TRUE(outcomeOf(api->startEmailSignIn(QStringLiteral("nia@example.com"))).value);
    // The notification comes from another process over the bus, so it may arrive after the HTTP
    // answer.
    ASSERT_TRUE(waitUntil([&] { return !notifications.received.isEmpty(); }));
    const auto notice = notifications.received.first();
    EXPECT_EQ(notice.summary, QStringLiteral("Tarvelo"));
    const auto match =
        QRegularExpression(QStringLiteral("^Your Tarvelo sign-in code is ([0-9]{6})$"))
            .match(notice.body);
    ASSERT_TRUE(match.hasMatch()) << notice.body.toStdString();
    const QString code = match.captured(1);

    const auto session = outcomeOf(api->verifyEmailCode(QStringLiteral("nia@example.com"), code));
    ASSERT_TRUE(session.value) << session.otherFailure();
    api.reset();
    ASSERT_TRUE(backend.stop());
    // Read only after the process has ended, so that lines written during shutdown are searched
    // too. The ready line was already taken out by readyLine().
    const QByteArray output =
        backend.process.readAllStandardOutput() + backend.process.readAllStandardError();
    EXPECT_FALSE(output.contains(code.toUtf8())) << output.constData();
    EXPECT_FALSE(output.contains(session.value->token.toUtf8())) << output.constData();
}

TEST(BackendProcessTest, WithoutANotificationServiceEmailSignInIsUnavailable) {
    QTemporaryDir folder;
    // Without a bus address the backend is pointed at a socket that does not exist. It must still
    // start and print its port; only the sign-in request fails.
    BackendProcess backend(dataDirArguments(folder));
    const QByteArray line = backend.readyLine();
    auto api = tarvelo::testing::backendClientFor("http://127.0.0.1:" +
                                                  std::to_string(backend.port(line)));
    const auto outcome = outcomeOf(api->startEmailSignIn(QStringLiteral("oz@example.com")));
    ASSERT_TRUE(outcome.apiError()) << outcome.otherFailure();
    EXPECT_EQ(outcome.apiError()->error(), QStringLiteral("email_unavailable"));
}

TEST(BackendProcessTest, WhatStopsItFromStartingIsOneLineAndAnExitCode) {
    // Holds a port chosen by the system until the test ends, so the backend given the same port
    // cannot bind it.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    struct Case {
        const char* name;
        // A function and not a finished list, because each case gets a temporary folder of its
        // own, made only when the loop reaches it, and some cases must first put files there.
        std::function<QStringList(QTemporaryDir&)> arguments;
        // In the table below 2 stands for a wrong command line and 1 for a start that fails
        // although the options themselves are accepted.
        int exitCode;
    };
    const Case cases[] = {
        {"no data folder", [](QTemporaryDir&) { return QStringList{}; }, 2},
        {"an unknown option",
         [](QTemporaryDir& f) {
             return dataDirArguments(f) << QStringLiteral("--verbose") << QStringLiteral("1");
         },
         2},
        {"a port already taken",
         [&](QTemporaryDir& f) {
             return dataDirArguments(f) << QStringLiteral("--listen")
                                        << QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
         },
         1},
        {"a data folder that is a file",
         [](QTemporaryDir& f) {
             // A plain file takes the name the data folder would have.
             QFile file(f.filePath(QStringLiteral("data")));
             file.open(QIODevice::WriteOnly);
             return dataDirArguments(f);
         },
         1},
        {"a database that is a symbolic link",
         [](QTemporaryDir& f) {
             QDir().mkpath(f.filePath(QStringLiteral("data")));
             // The link's target does not exist. Opening the database through the link could
             // create it, which the check at the end of the loop would notice.
             QFile::link(f.filePath(QStringLiteral("elsewhere.sqlite")),
                         f.filePath(QStringLiteral("data/backend.sqlite")));
             return dataDirArguments(f);
         },
         1},
        {"a configuration with an unknown key",
         [](QTemporaryDir& f) {
             QFile file(f.filePath(QStringLiteral("config.json")));
             file.open(QIODevice::WriteOnly);
             file.write(R"({"google_client": "x"})");
             // Closing writes out the buffered text before the backend reads the file.
             file.close();
             return dataDirArguments(f) << QStringLiteral("--config") << file.fileName();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        BackendProcess backend(c.arguments(folder));
        ASSERT_TRUE(backend.process.waitForFinished(30000));
        EXPECT_EQ(backend.process.exitCode(), c.exitCode);
        EXPECT_TRUE(backend.process.readAllStandardOutput().isEmpty());
        const QByteArray error = backend.process.readAllStandardError().trimmed();
        EXPECT_TRUE(error.startsWith("tarvelo-backend: ")) << error.constData();
        // Only failures with code 1 are held to a single line; a command line error may print
        // more, as long as it begins with the program's name.
        if (c.exitCode == 1) {
            EXPECT_FALSE(error.contains('\n')) << error.constData();
        }
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("elsewhere.sqlite"))));
    }
}

} // namespace
