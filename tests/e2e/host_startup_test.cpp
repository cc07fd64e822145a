#include "tests/e2e/host_process.h"

#include <QThread>
#include <gtest/gtest.h>

using tarvelo::e2e::findWindows;
using tarvelo::e2e::HostProcess;

TEST(HostStartup, ShowsTheModulesViewWhichTalksToTheHostThenExitsCleanly) {
    HostProcess host;
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(
        host.waitForLog(QStringLiteral("Tarvelo: channel round trip: onboardingComplete = false")))
        << host.log().toStdString();

    QStringList windows;
    for (int attempt = 0; attempt < 50 && windows.isEmpty(); ++attempt) {
        windows = findWindows(QStringLiteral("^Tarvelo$"));
        if (windows.isEmpty())
            QThread::msleep(100);
    }
    EXPECT_FALSE(windows.isEmpty()) << "no main window on the display";

    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
