#include "platform/user_defaults/settings_user_defaults.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/support/async_wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo::e2e;
using tarvelo::testing::waitUntil;

namespace {

constexpr char kSeed[] = R"({"explanations": {
  "serendipity": {"summary": "", "origin": null, "readings": [{"ipaUs": "", "ipaUk": "",
    "senses": [{"pos": "noun", "gloss": "a happy accident"}]}]}}})";

// Where the window shows `word`, or none.
std::optional<QRect> wordOnScreen(const QString& windowId, const QString& word) {
    for (const ScreenLine& line : readWindowText(windowId)) {
        for (const auto& [text, rect] : line.words) {
            if (text.contains(word))
                return rect;
        }
    }
    return std::nullopt;
}

// A new user on a fresh machine: nothing seeded but the fake backend.
class FirstRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backend.start(kSeed, folder.path())); }
    QString launch(HostProcess& host) {
        const QString window = launchAgainst(host, backend);
        EXPECT_FALSE(window.isEmpty()) << host.log().toStdString();
        return window;
    }
    void expectText(const QString& window, const QString& text) {
        QString seen;
        ASSERT_TRUE(waitForText(window, text, &seen)) << seen.toStdString();
    }

    QTemporaryDir folder;
    FakeBackendProcess backend;
};

} // namespace

TEST_F(FirstRun, FromTheWelcomeToAFirstSavedWordThenTheHome) {
    HostProcess host;
    const QString window = launch(host);
    ASSERT_FALSE(window.isEmpty()) << "no main window";

    expectText(window, QStringLiteral("Press one shortcut"));
    ASSERT_TRUE(clickText(window, QStringLiteral("Get started")));
    expectText(window, QStringLiteral("Which language"));
    ASSERT_TRUE(clickText(window, QStringLiteral("Continue")));
    expectText(window, QStringLiteral("Allow on-device capture"));
    ASSERT_TRUE(clickText(window, QStringLiteral("Allow on-device capture")));
    expectText(window, QStringLiteral("Capture shortcut"));

    // The recorder takes the new shortcut; the host stores it.
    ASSERT_TRUE(clickText(window, QStringLiteral("Change")));
    expectText(window, QStringLiteral("Press the new key combination."));
    ASSERT_TRUE(
        recordShortcut(window, QStringLiteral("ctrl+shift+k"), QStringLiteral("Ctrl+Shift+K")));
    ASSERT_TRUE(waitUntil([] {
        const QVariantMap stored = tarvelo::platform::SettingsUserDefaults()
                                       .value(QStringLiteral("tarvelo.shortcut.capture"))
                                       .toMap();
        return stored.value(QStringLiteral("key")).toString() == QLatin1String("K");
    }));
    const QVariantMap stored = tarvelo::platform::SettingsUserDefaults()
                                   .value(QStringLiteral("tarvelo.shortcut.capture"))
                                   .toMap();
    EXPECT_EQ(stored.value(QStringLiteral("modifiers")).toStringList(),
              (QStringList{QStringLiteral("control"), QStringLiteral("shift")}));

    // The rehearsal: the new shortcut over the word in the app's own window, saved with Return.
    std::optional<QRect> word;
    ASSERT_TRUE(waitUntil(
        [&] { return (word = wordOnScreen(window, QStringLiteral("serendipity"))).has_value(); },
        std::chrono::seconds(20)));
    ASSERT_TRUE(movePointer(word->center()));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+shift+k")));
    const QString overlay = waitForOverlay(window);
    ASSERT_FALSE(overlay.isEmpty()) << host.log().toStdString();
    expectText(overlay, QStringLiteral("a happy accident"));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([] { return readLocalStore().size() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(readLocalStore().front().surfaceUnit, QStringLiteral("serendipity"));
    // The word's peach mark is the page's, not a selection: the sentence runs past the lines
    // (compared without spaces: the recogniser may join the dash to the next word).
    const auto withoutSpaces = [](QString text) { return text.remove(u' ').toStdString(); };
    EXPECT_EQ(
        withoutSpaces(readLocalStore().front().contexts.join(u'|')),
        withoutSpaces(QStringList{
            QStringLiteral(
                "The history of science is studded with moments of serendipity \u2014 a stray "
                "observation, an accident in the lab, a misfiled note that turns out to "
                "matter.")}
                          .join(u'|')));

    // The save moves the flow on to the sign-in step; starting hides the window.
    expectText(window, QStringLiteral("Sync your Word Book"));
    ASSERT_TRUE(clickText(window, QStringLiteral("Start capturing")));
    EXPECT_TRUE(
        waitUntil([&] { return !visibleWindows(QStringLiteral("^Tarvelo$")).contains(window); },
                  std::chrono::seconds(10)));
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();

    HostProcess relaunched;
    const QString home = launch(relaunched);
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(relaunched.log().contains(QStringLiteral("onboarding complete")))
        << relaunched.log().toStdString();
    expectText(home, QStringLiteral("1 word kept"));
    EXPECT_EQ(relaunched.terminate(), 0) << relaunched.log().toStdString();
}
