#include "platform/app_paths/app_paths.h"
#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/accessible_pointer.h"
#include "tests/e2e/announcements.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/email_sign_in.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/word_book_export.h"
#include "tests/support/async_wait.h"
#include "tests/support/text_window.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace tarvelo::e2e;
using tarvelo::testing::awaitTask;
using tarvelo::testing::TextWindow;
using tarvelo::testing::waitUntil;

namespace {

const QString kEmail = QStringLiteral("learner@example.com");
const QString kWord = QStringLiteral("lantern");
const QString kSentence = QStringLiteral("The old lantern glowed softly by the open window.");

// A new learner on a fresh home folder: Tarvelo started as scripts/run starts it, with no
// backend set, so the host runs the bundled one; the desktop's notification service is the
// test's own, where the sign-in codes arrive.
class FirstWords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(launch());
        backendUrl = host.waitForBundledBackend();
        ASSERT_FALSE(backendUrl.isEmpty()) << host.log().toStdString();
    }

    // Starts the host on folders of its own, as scripts/run does: no backend address set.
    void launch() {
        QDir(moduleFolder()).removeRecursively();
        QDir(tarvelo::platform::app_paths::hostFolder()).removeRecursively();
        seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                          {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
        if (prepare)
            prepare();
        ASSERT_TRUE(notifications.start(folder.filePath(QStringLiteral("notifications.jsonl"))))
            << notifications.output().toStdString();
        mainWindow = launchBundled(host);
        ASSERT_FALSE(mainWindow.isEmpty()) << host.log().toStdString();
        app.emplace(host.processId());
        announcements.emplace(host.processId());
        tree = app->waitForWindow(QStringLiteral("Tarvelo"));
        ASSERT_FALSE(tree.isNull()) << "the main window is not in the accessibility tree";
    }

    // Puts the pointer on `word` of `page`, presses the capture shortcut and answers the
    // card's window as the accessibility tree reads it.
    AccessibleObject captureCard(const TextWindow& page, const QString& word) {
        if (!movePointer(page.wordCentre(0, word)) || !pressKeys(QStringLiteral("alt+e")))
            return {};
        overlay = overlayWithin(mainWindow, std::chrono::seconds(10));
        // Right after start the shortcut may not be taken yet: a person presses it again.
        if (overlay.isEmpty() && pressKeys(QStringLiteral("alt+e")))
            overlay = waitForOverlay(mainWindow);
        AccessibleObject card;
        waitUntil(
            [&] {
                for (const AccessibleObject& shown : app->windows(QStringLiteral("Tarvelo")))
                    if (!(shown == tree) && !findControl(shown, button("Save")).isNull())
                        card = shown;
                return !card.isNull();
            },
            std::chrono::seconds(20));
        return card;
    }

    void expectText(const QString& text) {
        QString seen;
        EXPECT_TRUE(waitForSpokenText(tree, text, &seen))
            << "wanted: " << text.toStdString() << "\nseen:\n"
            << seen.toStdString() << "\n"
            << host.log().toStdString();
    }

    void click(const ControlQuery& control) {
        QString why;
        ASSERT_TRUE(clickControl(tree, control, &why)) << why.toStdString();
    }

    // Signs in by e-mail from the settings' account card.
    void signIn() {
        ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+comma")));
        expectText(QStringLiteral("Explanation language"));
        ASSERT_NO_FATAL_FAILURE(signInByEmail(tree, notifications, kEmail));
        expectText(QStringLiteral("Signed in with Email"));
    }

    // Runs before the host starts.
    std::function<void()> prepare;
    QTemporaryDir folder;
    FakeNotificationServerProcess notifications;
    HostProcess host;
    QString backendUrl;
    QString mainWindow;
    QString overlay;
    std::optional<AccessibleApp> app;
    std::optional<Announcements> announcements;
    AccessibleObject tree;
};

} // namespace

TEST_F(FirstWords, ASavedWordIsReviewedRemindedExportedAndKeptAcrossSignIns) {
    // The word captured from a page with the shortcut and saved from the card with Return.
    TextWindow page{{kSentence}};
    page.setGeometry(0, 820, 620, 120);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.painted; }));
    const AccessibleObject card = captureCard(page, kWord);
    ASSERT_FALSE(card.isNull()) << host.log().toStdString();
    QString seen;
    EXPECT_TRUE(waitForSpokenText(card, kWord, &seen)) << seen.toStdString();
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == overlay; }));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil(
        [] {
            const QList<StoredWord> stored = readLocalStore();
            return stored.size() == 1 && stored[0].surfaceUnit == kWord &&
                   stored[0].contexts.contains(kSentence);
        },
        std::chrono::seconds(10)))
        << host.log().toStdString();
    page.hide();

    // Signed in with the code from the notification, the word saved before goes to the
    // account from the Word Book.
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+b")));
    expectText(QStringLiteral("1 word on this device isn't in your account yet"));
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Sync"))));
    EXPECT_TRUE(announcements->waitFor(QStringLiteral("Synced 1 word to your account.")))
        << announcements->heard().join(u'\n').toStdString();
    expectText(kSentence);

    // Review shows it due, in its sentence: flipped with Space, rated "Good" with 3.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+r")));
    expectText(QStringLiteral("DO YOU KNOW THIS WORD HERE?"));
    expectText(kSentence);
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<AccessibleObject> shown = showingDescendants(tree);
            return std::any_of(shown.begin(), shown.end(),
                               [](const AccessibleObject& object) { return object.isFocused(); });
        },
        std::chrono::seconds(10)));
    ASSERT_TRUE(pressKeys(QStringLiteral("space")));
    ASSERT_TRUE(pressKeys(QStringLiteral("3")));
    expectText(QStringLiteral("That's the set."));

    // The daily reminder switched on in Settings reaches the account.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+comma")));
    expectText(QStringLiteral("Daily review reminder"));
    ASSERT_NO_FATAL_FAILURE(
        click({QStringLiteral("check box"), QStringLiteral("Daily review reminder")}));
    expectText(QStringLiteral("A nudge to clear your due cards."));
    const auto session = backendSession(backendUrl, notifications, kEmail);
    ASSERT_NE(session, nullptr) << host.log().toStdString();
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto account = awaitTask(session->me());
            return account && account->reminderEnabled;
        },
        std::chrono::seconds(20)));

    // The Word Book exported as CSV and as a deck, both holding the word in its sentence.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+b")));
    expectText(kSentence);
    const QString csvPath = folder.filePath(QStringLiteral("words.csv"));
    ASSERT_NO_FATAL_FAILURE(exportWordBook(tree, host, ExportFormat::csv, csvPath));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << csvPath.toStdString();
    const QString csvText = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(csvText.contains(kWord) && csvText.contains(kSentence)) << csvText.toStdString();
    const QString deckPath = folder.filePath(QStringLiteral("words.apkg"));
    ASSERT_NO_FATAL_FAILURE(exportWordBook(tree, host, ExportFormat::deck, deckPath));
    const QStringList notes = deckNotes(deckPath);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(kWord) && notes[0].contains(QStringLiteral("glowed softly")))
        << notes[0].toStdString();

    // Signed out and in again, the account still holds the word, its sentence and the review.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+comma")));
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Sign out"))));
    expectText(QStringLiteral("Continue with email"));
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+b")));
    expectText(QStringLiteral("1 word and phrase"));
    expectText(kSentence);
    const auto words = awaitTask(session->listWords());
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), 1u);
    EXPECT_EQ(words->front().surfaceUnit, kWord);
    ASSERT_TRUE(words->front().fsrs);
    EXPECT_GT(words->front().fsrs->stability, 0);
    EXPECT_GT(words->front().fsrs->dueAt, QDateTime::currentMSecsSinceEpoch())
        << "the rated card is due again already";
    const auto contexts = awaitTask(session->contexts(words->front().id));
    ASSERT_TRUE(contexts);
    ASSERT_EQ(contexts->size(), 1u);
    EXPECT_EQ(contexts->front().contextText, kSentence);
    // Rated, the card is not due again yet.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+r")));
    expectText(QStringLiteral("Nothing due right now. Your words are resting in memory."));

    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(backendUrl).port()));
    EXPECT_FALSE(socket.waitForConnected(2000)) << "the backend outlived the host's quit";
}

// The bundled backend goes with the host even when the host is killed.
TEST_F(FirstWords, TheBundledBackendEndsWithTheHost) {
    QTcpSocket probe;
    const QUrl url(backendUrl);
    probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(url.port()));
    ASSERT_TRUE(probe.waitForConnected(5000));
    probe.close();
    ASSERT_TRUE(::kill(pid_t(host.processId()), SIGKILL) == 0);
    EXPECT_TRUE(waitUntil(
        [&] {
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(url.port()));
            return !socket.waitForConnected(500);
        },
        std::chrono::seconds(20)))
        << "the backend still listens after the host was killed";
}

// A backend that cannot start, here for a data folder that is a file, is one message on the
// card and in Settings, and the app goes on.
class NoBundledBackend : public FirstWords {
protected:
    void SetUp() override {
        prepare = [] {
            const QString folder = tarvelo::platform::app_paths::hostFolder();
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile blocker(folder + QStringLiteral("/backend"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        };
        ASSERT_NO_FATAL_FAILURE(launch());
    }
};

TEST_F(NoBundledBackend, TheCardAndSettingsSayWhy) {
    const QString problem = QStringLiteral("Tarvelo’s backend couldn’t start: ");
    ASSERT_TRUE(host.waitForLog(QStringLiteral("Tarvelo: ") + problem)) << host.log().toStdString();
    const QString shown = problem + host.log().section(problem, 1).section(u'\n', 0, 0).trimmed();

    TextWindow page{{kSentence}};
    page.setGeometry(0, 820, 620, 120);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.painted; }));
    const AccessibleObject card = captureCard(page, kWord);
    ASSERT_FALSE(card.isNull()) << host.log().toStdString();
    QString seen;
    EXPECT_TRUE(waitForSpokenText(card, shown, &seen)) << seen.toStdString();
    // Saving still works without a backend.
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == overlay; }));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    EXPECT_TRUE(waitUntil([] { return readLocalStore().size() == 1; }, std::chrono::seconds(10)));
    page.hide();

    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+comma")));
    expectText(shown);
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
