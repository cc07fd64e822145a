/*
 * Tests the class that runs the backend as a child process, mostly with a shell script in its
 * place. script() writes the program and returns matching options, start() launches it, and
 * whenKnown() delivers either an address or a problem. Each script body plays one behaviour:
 * getting ready, failing, staying silent or ending later. When TARVELO_BACKEND_EXECUTABLE is
 * defined, one more test runs the real program over HTTP.
 */
#include "host_app/backend/bundled_backend.h"
#include "tests/support/async_wait.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace std::chrono_literals;
using tarvelo::host_app::BundledBackend;
using tarvelo::testing::waitUntil;

namespace {

// Stops after the colon so that a case can append a port, or a port with something wrong behind
// it.
const QByteArray kReady = "tarvelo-backend listening on http://127.0.0.1:";

class BundledBackendTest : public ::testing::Test {
protected:
    // A stand-in backend: a shell script that logs its arguments to "arguments", then runs
    // `body`.
    BundledBackend::Options script(const QByteArray& body) {
        // The path is the same for each call within a test, so a new script replaces the previous
        // one.
        const QString path = folder.filePath(QStringLiteral("backend.sh"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The arguments are logged before `body` runs, so an empty log means that the program was
        // not run.
        file.write("#!/bin/sh\necho \"$@\" > '" + folder.filePath("arguments").toUtf8() + "'\n" +
                   body + "\n");
        // Closed before anyone runs it: closing writes out buffered text, and Linux refuses to
        // execute a file that is still open for writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        BundledBackend::Options options;
        options.program = path;
        options.dataDir = folder.filePath(QStringLiteral("data"));
        options.readyLimit = 10s;
        options.stopLimit = 2s;
        return options;
    }

    QByteArray arguments() const {
        QFile file(folder.filePath(QStringLiteral("arguments")));
        // A missing log reads as empty, the same as a script that was never started.
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }

    // What whenKnown() answers once the backend settled.
    static std::optional<tarvelo::host::BackendAddress::Answer> answerOf(BundledBackend& backend) {
        std::optional<tarvelo::host::BackendAddress::Answer> answer;
        backend.whenKnown([&](const auto& known) { answer = known; });
        // Covers an answer given during the call as well as one that comes later; after 10 seconds
        // without one the result is empty, which callers assert against.
        waitUntil([&] { return answer.has_value(); }, 10s);
        return answer;
    }

    // Outlives the backends, which are locals of the tests, and removes the script and its logs
    // when the fixture goes.
    QTemporaryDir folder;
};

TEST_F(BundledBackendTest, ReadyOnItsLineAndStoppedBySigterm) {
    // The shell runs a trap only after its foreground command ends, so the loop sleeps in steps of
    // 0.05 seconds to react well within the 2 second stop limit. The trap leaves a file beside the
    // script as proof of the signal.
    BundledBackend backend(
        script("trap 'echo stopped > \"$(dirname \"$0\")/stopped\"; exit 0' TERM\n"
               "echo 'tarvelo-backend listening on http://127.0.0.1:4321'\n"
               "while :; do sleep 0.05; done"));
    // A caller that asks before the line arrives waits for it.
    std::optional<tarvelo::host::BackendAddress::Answer> early;
    backend.whenKnown([&](const auto& known) { early = known; });
    backend.start();
    // No events have been processed since start(), so the ready line can't have been handled yet.
    EXPECT_FALSE(early.has_value());

    const auto answer = answerOf(backend);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->baseUrl, QStringLiteral("http://127.0.0.1:4321"));
    ASSERT_TRUE(early);
    EXPECT_EQ(early->baseUrl, answer->baseUrl);
    EXPECT_EQ(backend.state(), BundledBackend::State::ready);
    // Port 0 lets the system choose a free port, which is why the address has to come from the
    // ready line and not from the arguments.
    EXPECT_EQ(arguments(),
              "--data-dir " + folder.filePath("data").toUtf8() + " --listen 127.0.0.1:0");

    backend.stop();
    // Checked with no wait, so stop() must not return before the child has handled the signal.
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("stopped"))))
        << "the backend was not asked to stop with SIGTERM";
    // A requested stop is not a failure, unlike the last case of the next test, where the program
    // ends by itself.
    EXPECT_EQ(backend.state(), BundledBackend::State::ready);
}

TEST_F(BundledBackendTest, EveryFailureIsOneMessage) {
    const struct {
        const char* name;
        // The silent cases use `exec`, so the sleep takes the shell's place and a signal to the
        // child reaches it directly, leaving no process behind.
        QByteArray body;
        // In the first case the text after "cannot start: " on standard error becomes the reason;
        // without such text the exit code is reported.
        QString problem;
        // Cases that must time out shorten this to 2 seconds, the number their message repeats.
        std::chrono::milliseconds readyLimit = 10s;
    } cases[] = {
        {"refuses to start",
         "echo 'tarvelo-backend: cannot start: cannot use /data: Permission denied' >&2\nexit 1",
         QStringLiteral("Tarvelo’s backend couldn’t start: cannot use /data: Permission denied")},
        {"ends without a word", "exit 3",
         QStringLiteral("Tarvelo’s backend couldn’t start: it ended with exit code 3.")},
        {"never says it is ready", "exec sleep 30",
         QStringLiteral("Tarvelo’s backend didn’t start within 2 seconds."), 2s},
        {"says it listens elsewhere",
         "echo 'tarvelo-backend listening on http://192.0.2.1:80'\nexec sleep 30",
         QStringLiteral("Tarvelo’s backend didn’t start within 2 seconds."), 2s},
        {"stops after it was ready", "echo \"" + kReady + "4321\"\nsleep 0.3\nexit 0",
         QStringLiteral("Tarvelo’s backend stopped. Quit and reopen Tarvelo to start it again.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BundledBackend::Options options = script(c.body);
        options.readyLimit = c.readyLimit;
        BundledBackend backend(options);
        backend.start();
        ASSERT_TRUE(
            waitUntil([&] { return backend.state() == BundledBackend::State::failed; }, 10s));
        EXPECT_EQ(backend.problem(), c.problem);
        // Asked only after the failure, so a late caller must still get an answer: the problem,
        // and no address.
        const auto answer = answerOf(backend);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->baseUrl.has_value());
        EXPECT_EQ(answer->problem, c.problem);
    }
}

TEST_F(BundledBackendTest, NothingToRunOrNowhereToKeepData) {
    BundledBackend::Options missing = script("exit 0");
    missing.program = folder.filePath(QStringLiteral("no-such-backend"));
    BundledBackend absent(missing);
    absent.start();
    // Waits because a program that can't be run may be reported only after start() has returned.
    ASSERT_TRUE(waitUntil([&] { return absent.state() == BundledBackend::State::failed; }, 10s));
    EXPECT_TRUE(absent.problem().startsWith(QStringLiteral("Tarvelo’s backend couldn’t start: ") +
                                            missing.program + " can’t be run"))
        << absent.problem().toStdString();

    BundledBackend::Options homeless = script("exit 0");
    homeless.dataDir.clear();
    BundledBackend backend(homeless);
    backend.start();
    // Checked right after start(), because a missing data folder must be noticed before any
    // process is launched.
    EXPECT_EQ(backend.state(), BundledBackend::State::failed);
    EXPECT_EQ(
        backend.problem(),
        QStringLiteral("Tarvelo’s backend couldn’t start: there is no per-user data folder."));
    EXPECT_TRUE(arguments().isEmpty()) << "nothing should have been run";
}

TEST(BundledBackendReadyLine, OnlyALoopbackHttpAddress) {
    const struct {
        QByteArray line;
        std::optional<QString> url;
    } cases[] = {
        {kReady + "8080", QStringLiteral("http://127.0.0.1:8080")},
        {kReady + "8080\r", QStringLiteral("http://127.0.0.1:8080")},
        {"tarvelo-backend listening on https://127.0.0.1:8080", std::nullopt},
        {"tarvelo-backend listening on http://10.0.0.1:8080", std::nullopt},
        {"tarvelo-backend listening on http://127.0.0.1", std::nullopt},
        {kReady + "8080/admin", std::nullopt},
        {"listening on http://127.0.0.1:8080", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BundledBackend::readyUrl(c.line), c.url) << c.line.toStdString();
}

#ifdef TARVELO_BACKEND_EXECUTABLE
// The real backend: it answers its health path where it said, keeps its data owner-only, and
// the port is closed once it stopped.
TEST_F(BundledBackendTest, TheRealBackendAnswersUntilStopped) {
    // Used for its data folder and limits only; the program is replaced on the next line.
    BundledBackend::Options options = script("");
    options.program = QStringLiteral(TARVELO_BACKEND_EXECUTABLE);
    options.readyLimit = 60s;
    BundledBackend backend(options);
    backend.start();
    const auto answer = answerOf(backend);
    ASSERT_TRUE(answer && answer->baseUrl) << backend.problem().toStdString();
    const QUrl base(*answer->baseUrl);

    QNetworkAccessManager network;
    // Declared after the manager so that it is deleted first; the manager would otherwise delete
    // the reply as its child.
    std::unique_ptr<QNetworkReply> reply(
        network.get(QNetworkRequest(QUrl(*answer->baseUrl + QStringLiteral("/health")))));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 20s));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Spaces are removed so that the check doesn't depend on how the JSON is laid out.
    EXPECT_EQ(reply->readAll().replace(' ', ""), "{\"status\":\"ok\"}");
    // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else, so the mask must
    // leave nothing.
    EXPECT_EQ(QFileInfo(options.dataDir).permissions() & 0x0077, 0)
        << "the data folder is open to others";

    backend.stop();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(base.port()));
    // A refused connection fails at once; the 2000 ms only limit the wait when there is no reply.
    EXPECT_FALSE(socket.waitForConnected(2000)) << "the backend still listens after stop()";
}
#endif

} // namespace
