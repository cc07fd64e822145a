/*
 * Walks a new user through onboarding in a real host process, using pointer, keys and the
 * accessibility tree, then launches a second host to see that the result lasts. The steps build on
 * each other: the shortcut recorded in the dialog is the one that later opens the card, saving
 * from that card moves the flow on to sign-in, and the second host finds the word and the finished
 * onboarding. The host works in its own process, so checks of its state wait for it rather than
 * read it once.
 */
#include "platform/user_defaults/settings_user_defaults.h"
#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/accessible_pointer.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/fresh_machine.h"
#include "tests/e2e/host_process.h"
#include "tests/support/async_wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo::e2e;
using tarvelo::testing::waitUntil;

namespace {

// The card is expected to show this gloss further down, so the entry and the word looked for on
// screen have to change together.
constexpr char kSeed[] = R"({"explanations": {
  "serendipity": {"summary": "", "origin": null, "readings": [{"ipaUs": "", "ipaUk": "",
    "senses": [{"pos": "noun", "gloss": "a happy accident"}]}]}}})";

// Where the window shows `word`, or none.
std::optional<QRect> wordOnScreen(const QString& windowId, const QString& word) {
    for (const ScreenLine& line : readWindowText(windowId)) {
        for (const auto& [text, rect] : line.words) {
            // A partial match is enough, since the text read may hold punctuation next to the
            // word. The first match wins.
            if (text.contains(word))
                return rect;
        }
    }
    return std::nullopt;
}

// A new user on a fresh machine: nothing seeded but the fake backend.
class FirstRun : public FreshMachine {
protected:
    FirstRun()
        : FreshMachine(kSeed) {}
    void click(const ControlQuery& control) {
        QString why;
        // ASSERT_TRUE leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
        // stop the test as well.
        ASSERT_TRUE(clickControl(tree, control, &why)) << why.toStdString();
    }
};

} // namespace

TEST_F(FirstRun, FromTheWelcomeToAFirstSavedWordThenTheHome) {
    HostProcess host;
    const QString window = launch(host);
    ASSERT_FALSE(window.isEmpty()) << "no main window";

    expectText(tree, QStringLiteral("Press one shortcut"));
    EXPECT_ALL_CONTROLS_NAMED(tree);
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Get started"))));
    expectText(tree, QStringLiteral("Which language"));
    EXPECT_ALL_CONTROLS_NAMED(tree);
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Continue"))));
    expectText(tree, QStringLiteral("Allow on-device capture"));
    EXPECT_ALL_CONTROLS_NAMED(tree);
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Allow on-device capture"))));
    expectText(tree, QStringLiteral("Capture shortcut"));
    EXPECT_ALL_CONTROLS_NAMED(tree);

    // The recorder takes the new shortcut; the host stores it.
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Change…"))));
    const AccessibleObject recorder =
        waitForControl(tree, {QStringLiteral("dialog"), QStringLiteral("Change Capture shortcut")});
    ASSERT_FALSE(recorder.isNull()) << spokenText(tree).toStdString();
    expectText(recorder, QStringLiteral("Press the new key combination."));
    EXPECT_ALL_CONTROLS_NAMED(recorder);
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+shift+k")));
    expectText(recorder, QStringLiteral("Ctrl+Shift+K"));
    QString why;
    ASSERT_TRUE(clickControl(recorder, button(QStringLiteral("Save")), &why)) << why.toStdString();
    // The host stores the shortcut in its own time after the click, so each poll reads the setting
    // through a new SettingsUserDefaults.
    ASSERT_TRUE(waitUntil([] {
        const QVariantMap stored = tarvelo::platform::SettingsUserDefaults()
                                       .value(QStringLiteral("tarvelo.shortcut.capture"))
                                       .toMap();
        return stored.value(QStringLiteral("key")).toString() == QLatin1String("K");
    }));
    const QVariantMap stored = tarvelo::platform::SettingsUserDefaults()
                                   .value(QStringLiteral("tarvelo.shortcut.capture"))
                                   .toMap();
    // The lists are compared in order: ctrl+shift+k is stored as key K with control before shift.
    EXPECT_EQ(stored.value(QStringLiteral("modifiers")).toStringList(),
              (QStringList{QStringLiteral("control"), QStringLiteral("shift")}));

    // The rehearsal: the new shortcut over the word in the app's own window, saved with Return.
    std::optional<QRect> word;
    // The lambda keeps the rectangle it finds in word, so the pointer can go to its centre once
    // the wait succeeds.
    ASSERT_TRUE(waitUntil(
        [&] { return (word = wordOnScreen(window, QStringLiteral("serendipity"))).has_value(); },
        std::chrono::seconds(20)));
    ASSERT_TRUE(movePointer(word->center()));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+shift+k")));
    const QString overlay = waitForOverlay(window);
    ASSERT_FALSE(overlay.isEmpty()) << host.log().toStdString();
    AccessibleObject card;
    // The card and the main window are both looked up as Tarvelo, so the card is the window that
    // is not tree and has a Save button. Its X window is known by now, but its accessible controls
    // are waited for separately.
    ASSERT_TRUE(waitUntil([&] {
        for (const AccessibleObject& shown :
             AccessibleApp(host.processId()).windows(QStringLiteral("Tarvelo"))) {
            if (!(shown == tree) && !findControl(shown, button(QStringLiteral("Save"))).isNull())
                card = shown;
        }
        return !card.isNull();
    }));
    expectText(card, QStringLiteral("a happy accident"));
    EXPECT_ALL_CONTROLS_NAMED(card);
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([] { return readLocalStore().size() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(readLocalStore().front().surfaceUnit, QStringLiteral("serendipity"));
    // The word's peach mark is the page's, not a selection: the sentence runs past the lines
    // (compared without spaces: the recogniser may join the dash to the next word).
    const auto withoutSpaces = [](QString text) { return text.remove(u' ').toStdString(); };
    // Joining with | also checks the number of contexts: a second one would leave a | in the text
    // and fail the comparison.
    EXPECT_EQ(
        withoutSpaces(readLocalStore().front().contexts.join(u'|')),
        withoutSpaces(QStringList{
            QStringLiteral(
                "The history of science is studded with moments of serendipity \u2014 a stray "
                "observation, an accident in the lab, a misfiled note that turns out to "
                "matter.")}
                          .join(u'|')));

    // The card stays a moment after the save, over the main window's centre, where
    // "Start capturing" is: a person waits until it goes.
    EXPECT_TRUE(
        waitUntil([&] { return !visibleWindows(QStringLiteral("^Tarvelo$")).contains(overlay); },
                  std::chrono::seconds(5)));

    // The save moves the flow on to the sign-in step; starting hides the window.
    expectText(tree, QStringLiteral("Sync your Word Book"));
    EXPECT_ALL_CONTROLS_NAMED(tree);
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Start capturing"))));
    EXPECT_TRUE(
        waitUntil([&] { return !visibleWindows(QStringLiteral("^Tarvelo$")).contains(window); },
                  std::chrono::seconds(10)))
        << spokenText(tree).toStdString();
    // Zero needs a normal exit within the deadline; a crash or a timeout gives -1. The first host
    // ends here, before the second one starts on the same stored data.
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();

    HostProcess relaunched;
    const QString home = launch(relaunched);
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(relaunched.log().contains(QStringLiteral("onboarding complete")))
        << relaunched.log().toStdString();
    // launch has pointed tree at the second host's window, so this count comes from what the first
    // run stored.
    expectText(tree, QStringLiteral("1 word kept"));
    EXPECT_EQ(relaunched.terminate(), 0) << relaunched.log().toStdString();
}
