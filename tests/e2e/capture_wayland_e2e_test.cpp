#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/support/async_wait.h"
#include "tests/support/mutter_input.h"
#include "tests/support/text_window.h"

#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace tarvelo::e2e;
using tarvelo::testing::MutterInput;
using tarvelo::testing::TextWindow;
using tarvelo::testing::waitUntil;

namespace {

constexpr char kSeed[] = R"({"explanations": {
  "pointer": {"summary": "", "origin": null, "readings": [{"ipaUs": "", "ipaUk": "",
    "senses": [{"pos": "noun", "gloss": "a mark that shows a position"}]}]}}})";

const QStringList& kLines = tarvelo::testing::kSampleLines;

// The real host as a Wayland client of a headless GNOME session, capturing through the
// desktop's portal; the capture comes from the command a desktop without global shortcuts
// binds to keys of its own.
class CaptureWayland : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(input.error().isEmpty()) << input.error().toStdString();
        seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                          {QStringLiteral("tarvelo.screenCaptureAllowed"), true},
                          {QStringLiteral("tarvelo.screencast.restoreToken"),
                           qEnvironmentVariable("TARVELO_TEST_SCREENCAST_TOKEN")}});
        ASSERT_TRUE(backend.start(kSeed, folder.path()));
        for (HostProcess* process : {&host, &command, &wordBook}) {
            process->setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
            process->setEnvironment(QStringLiteral("TARVELO_API_BASE_URL"), backend.baseUrl());
        }
        ASSERT_TRUE(host.start());
        app.emplace(host.processId());
        ASSERT_FALSE(app->waitForWindow(QStringLiteral("Tarvelo")).isNull())
            << host.log().toStdString();
        // The page is full screen, so its pixels are the monitor's.
        window.showFullScreen();
        ASSERT_TRUE(
            waitUntil([&] { return window.painted && window.size() == window.screen()->size(); }));
    }

    // The card, as a screen reader finds it: Tarvelo's window with a Save button.
    AccessibleObject waitForCard() {
        AccessibleObject card;
        waitUntil(
            [&] {
                for (const AccessibleObject& shown : app->windows(QStringLiteral("Tarvelo"))) {
                    if (!findControl(shown, button("Save")).isNull())
                        card = shown;
                }
                return !card.isNull();
            },
            std::chrono::seconds(30));
        return card;
    }

    QTemporaryDir folder;
    FakeBackendProcess backend;
    HostProcess host;
    HostProcess command;
    HostProcess wordBook;
    std::optional<AccessibleApp> app;
    MutterInput input;
    TextWindow window{kLines, 22};
};

} // namespace

TEST_F(CaptureWayland, TheCommandsCaptureAtThePointerAndOpenTheWordBook) {
    ASSERT_TRUE(input.moveTo(window.wordRect(2, QStringLiteral("pointer")).center()));
    ASSERT_TRUE(command.start({QStringLiteral("--capture")}));
    EXPECT_EQ(command.waitForExit(std::chrono::seconds(20)), 0) << command.log().toStdString();

    const AccessibleObject card = waitForCard();
    ASSERT_FALSE(card.isNull()) << host.log().toStdString();
    QString seen;
    EXPECT_TRUE(waitForSpokenText(card, QStringLiteral("a mark that shows a position"), &seen))
        << seen.toStdString() << host.log().toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("pointer"))) << seen.toStdString();

    // Save, as a screen reader presses it: the compositor gives a card that opens while
    // another client has the focus no keyboard until it is clicked.
    ASSERT_TRUE(findControl(card, button("Save")).doAction(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const StoredWord& stored : readLocalStore()) {
                if (stored.surfaceUnit == QStringLiteral("pointer") &&
                    stored.contexts.contains(kLines[2]))
                    return true;
            }
            return false;
        },
        std::chrono::seconds(10)))
        << host.log().toStdString();

    // The Word Book's command brings it up in the running app, with the word saved.
    ASSERT_TRUE(wordBook.start({QStringLiteral("--word-book")}));
    EXPECT_EQ(wordBook.waitForExit(std::chrono::seconds(20)), 0) << wordBook.log().toStdString();
    const AccessibleObject mainTree = app->waitForWindow(QStringLiteral("Tarvelo"));
    EXPECT_TRUE(waitForSpokenText(mainTree, QStringLiteral("word and phrase"), &seen))
        << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("pointer"))) << seen.toStdString();
}

// GNOME 43 has no shortcuts portal for applications: Settings, opened from the home as a
// screen reader opens it, names the commands to bind in the desktop's keyboard settings.
TEST_F(CaptureWayland, SettingsNameTheCommandsToBindWhereTheDesktopHoldsNoShortcuts) {
    const AccessibleObject mainTree = app->waitForWindow(QStringLiteral("Tarvelo"));
    const AccessibleObject settings = waitForControl(mainTree, button("Settings"));
    ASSERT_FALSE(settings.isNull()) << spokenText(mainTree).toStdString();
    ASSERT_TRUE(settings.doAction(QStringLiteral("Press")));
    QString seen;
    EXPECT_TRUE(waitForSpokenText(mainTree, QStringLiteral("tarvelo --word-book"), &seen))
        << seen.toStdString() << host.log().toStdString();
    for (const char* command : {"tarvelo --capture", "tarvelo --review"})
        EXPECT_TRUE(readsAs(seen, QString::fromLatin1(command), true)) << seen.toStdString();
}
