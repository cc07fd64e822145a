#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"

#include <gtest/gtest.h>

using namespace tarvelo::e2e;

TEST(HostStartup, AFirstRunShowsTheModulesFirstPageThenExitsCleanly) {
    HostProcess host;
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.waitForLog(QStringLiteral("Tarvelo: started; onboarding not complete")))
        << host.log().toStdString();

    const QString window = waitForWindow(QStringLiteral("^Tarvelo$"));
    ASSERT_FALSE(window.isEmpty()) << "no main window on the display";
    QString seen;
    EXPECT_TRUE(waitForText(window, QStringLiteral("Press one shortcut"), &seen))
        << seen.toStdString();

    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
