/*
 * Follows one launch from the inside out: the log reports onboarding as incomplete, an X window
 * with the exact title appears, and the accessibility tree then yields the first page's text.
 */
#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"

#include <gtest/gtest.h>

using namespace tarvelo::e2e;

TEST(HostStartup, AFirstRunShowsTheModulesFirstPageThenExitsCleanly) {
    HostProcess host;
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.waitForLog(QStringLiteral("Tarvelo: started; onboarding not complete")))
        << host.log().toStdString();

    ASSERT_FALSE(waitForWindow(QStringLiteral("^Tarvelo$")).isEmpty())
        << "no main window on the display";
    const AccessibleObject window =
        AccessibleApp(host.processId()).waitForWindow(QStringLiteral("Tarvelo"));
    ASSERT_FALSE(window.isNull()) << "the main window is not in the accessibility tree";
    // Handed to the wait so that a failure can print the text the window did have.
    QString seen;
    EXPECT_TRUE(waitForSpokenText(window, QStringLiteral("Press one shortcut"), &seen))
        << seen.toStdString();

    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
