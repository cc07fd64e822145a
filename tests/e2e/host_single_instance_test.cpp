#include "tests/e2e/host_process.h"

#include <QThread>
#include <gtest/gtest.h>

using tarvelo::e2e::findWindows;
using tarvelo::e2e::HostProcess;

TEST(HostSingleInstance, ASecondLaunchExitsAtOnceAndTheFirstKeepsRunning) {
    HostProcess first;
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitForLog(QStringLiteral("Tarvelo: started; onboarding")))
        << first.log().toStdString();

    qsizetype windowsBefore = 0;
    for (int attempt = 0; attempt < 50 && windowsBefore == 0; ++attempt) {
        windowsBefore = findWindows(QStringLiteral("^Tarvelo$")).size();
        if (windowsBefore == 0)
            QThread::msleep(100);
    }
    ASSERT_GT(windowsBefore, 0) << "no main window on the display";

    HostProcess second;
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(5)), 0) << second.log().toStdString();
    EXPECT_TRUE(second.log().contains(QStringLiteral("Tarvelo: already running")))
        << second.log().toStdString();
    EXPECT_FALSE(second.log().contains(QStringLiteral("Tarvelo: started;")))
        << "the second copy started the UI module";

    EXPECT_TRUE(first.isRunning());
    EXPECT_EQ(findWindows(QStringLiteral("^Tarvelo$")).size(), windowsBefore)
        << "the second copy left a window";
    EXPECT_EQ(first.terminate(), 0) << first.log().toStdString();
}
