/*
 * Launches the host with a session token already in the credential store and nothing listening at
 * its backend address, then starts the fake backend on that same port about ten seconds later. The
 * outcome is read from two sides: the requests the backend received and the text the main window
 * gives through the accessibility tree. Defaults, token and port must all be settled before the
 * host starts, because the port goes into its environment at launch.
 */
#include "tarvelo/src/auth/credential_session_store.h"
#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/reader_account.h"
#include "tests/support/async_wait.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo::e2e;
using namespace std::chrono_literals;
using tarvelo::testing::awaitTask;

namespace {

// Both sides must hold the same value: storeSession() puts it in the credential store and
// seedWithSession() gives it to the backend's account.
const QString kToken = QStringLiteral("reader-session");

// A port on 127.0.0.1 that nothing listens on now.
int freePort() {
    // Listening on port 0 lets the system choose a free port. The probe stops listening when it
    // goes out of scope, so the backend can bind the number later; 0 stands for failure.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// The reader's session, as an earlier run left it in the credential store.
QCoro::Task<void> storeSession() {
    const auto store = co_await tarvelo::auth::CredentialSessionStore::open();
    co_await store->saveToken(kToken);
}

// Yields {"accounts":[{...}]} with one entry, the fields of readerAccount() plus the token.
QByteArray seedWithSession() {
    QJsonObject account = readerAccount();
    account.insert(QStringLiteral("token"), kToken);
    return QJsonDocument(QJsonObject{{QStringLiteral("accounts"), QJsonArray{account}}})
        .toJson(QJsonDocument::Compact);
}

// Keeps this process's events flowing for the whole span instead of blocking the thread.
void runFor(std::chrono::milliseconds span) {
    QDeadlineTimer deadline(span);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

TEST(AccountRestore, ABackendDownAtLaunchAndUpTenSecondsLaterBringsTheAccountBackWithoutARestart) {
    seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                      {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
    ASSERT_TRUE(awaitTask(storeSession()));
    const int port = freePort();
    ASSERT_NE(port, 0);

    // Nothing answers at the backend's address yet.
    HostProcess host;
    host.setEnvironment(QStringLiteral("TARVELO_API_BASE_URL"),
                        QStringLiteral("http://127.0.0.1:%1").arg(port));
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.waitForLog(QStringLiteral("Tarvelo: started;"))) << host.log().toStdString();
    // The ten seconds run from the "started" log line, so the window checks below use up part of
    // them: if they take 3 s, runFor() gets the other 7.
    QDeadlineTimer launched(10s);
    const QString mainWindow = waitForWindow(QStringLiteral("^Tarvelo$"));
    ASSERT_FALSE(mainWindow.isEmpty()) << host.log().toStdString();
    const AccessibleObject tree =
        AccessibleApp(host.processId()).waitForWindow(QStringLiteral("Tarvelo"));
    ASSERT_FALSE(tree.isNull()) << "the main window is not in the accessibility tree";
    QString seen;
    ASSERT_TRUE(waitForSpokenText(tree, QStringLiteral("Capture the words you meet"), &seen))
        << seen.toStdString();
    // Signed out for now: the home counts no word.
    EXPECT_FALSE(spokenText(tree).contains(QStringLiteral("kept")))
        << spokenText(tree).toStdString();

    // remainingTime() is 0 once the deadline has passed, so slow checks above add no further wait.
    runFor(std::chrono::milliseconds(launched.remainingTime()));
    QTemporaryDir folder;
    FakeBackendProcess backend;
    ASSERT_TRUE(backend.start(seedWithSession(), folder.path(), port));

    // The kept session is asked about again on its own, and the home shows the account's
    // word and its due review.
    EXPECT_TRUE(backend.waitForRequest(
        QStringLiteral("GET"), QStringLiteral("/auth/me"), [](const QJsonObject&) { return true; },
        30s))
        << host.log().toStdString();
    EXPECT_TRUE(backend.waitForRequest(QStringLiteral("GET"), QStringLiteral("/words"),
                                       [](const QJsonObject&) { return true; }))
        << backend.requestsText().toStdString();
    EXPECT_TRUE(waitForSpokenText(tree, QStringLiteral("1 word kept"), &seen))
        << seen.toStdString() << "\n"
        << backend.requestsText().toStdString();
    EXPECT_TRUE(waitForSpokenText(tree, QStringLiteral("1 due today"), &seen))
        << seen.toStdString();
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
