/*
 * Launches the host with onboarding done and nobody signed in, presses the review shortcut twice
 * and closes the surface with Escape, reading the main window's text after each shortcut.
 */
#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/support/async_wait.h"

#include <gtest/gtest.h>

using namespace tarvelo::e2e;

// The review shortcut on the real host reaches the review surface: signed out, its sign-in
// gate.
TEST(ReviewShortcut, AltROpensTheReviewInTheMainWindow) {
    seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true}});
    HostProcess host;
    const QString mainWindow = launchBundled(host);
    ASSERT_FALSE(mainWindow.isEmpty()) << "no main window\n" << host.log().toStdString();
    const AccessibleObject window =
        AccessibleApp(host.processId()).waitForWindow(QStringLiteral("Tarvelo"));
    ASSERT_FALSE(window.isNull());
    QString seen;
    // The home is awaited first, so the review text found later must come from the shortcut.
    ASSERT_TRUE(waitForSpokenText(window, QStringLiteral("Capture the words you meet"), &seen))
        << seen.toStdString();
    EXPECT_ALL_CONTROLS_NAMED(window);

    ASSERT_TRUE(pressKeys(QStringLiteral("alt+r")));
    EXPECT_TRUE(
        waitForSpokenText(window, QStringLiteral("Review syncs across your devices"), &seen))
        << seen.toStdString() << host.log().toStdString();
    EXPECT_ALL_CONTROLS_NAMED(window);
    // Pressed again, the shortcut opens it afresh.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+r")));
    EXPECT_TRUE(
        waitForSpokenText(window, QStringLiteral("Review syncs across your devices"), &seen))
        << seen.toStdString();
    // Escape closes the surface, which hides the window.
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(tarvelo::testing::waitUntil(
        [&] { return !visibleWindows(QStringLiteral("^Tarvelo$")).contains(mainWindow); },
        std::chrono::seconds(5)));
    // Escape only hid the window: the process is still running and must exit with 0 when told to.
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
