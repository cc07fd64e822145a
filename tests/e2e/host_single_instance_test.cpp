/*
 * Runs two copies of the real host on one display and checks that one stays up while the other
 * logs that it is already running and exits with 0. The first test launches the second copy only
 * once the first has logged its start and has a window; the second test launches both back to back
 * and learns from their logs which one won.
 */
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

    // The window may not be findable yet when the log line arrives, so the search repeats up to 50
    // times, 100 ms apart. The count found is the baseline for the check after the second copy has
    // exited.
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

// Launched within a millisecond of each other (a double click, an autostart racing the
// user), two copies must still end as one owner of the journal's folder.
TEST(HostSingleInstance, TwoLaunchesAtOnceLeaveExactlyOneRunning) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        HostProcess a;
        HostProcess b;
        ASSERT_TRUE(a.start());
        ASSERT_TRUE(b.start());

        HostProcess* owner = nullptr;
        HostProcess* other = nullptr;
        const QString started = QStringLiteral("Tarvelo: started;");
        // Short 50 ms waits alternate between the copies, because a long wait on the one that
        // never starts would hold up noticing the other. 200 passes of two waits allow about 20 s.
        for (int attempt = 0; attempt < 200 && !owner; ++attempt) {
            a.waitForLog(started, std::chrono::milliseconds(50));
            b.waitForLog(started, std::chrono::milliseconds(50));
            if (a.log().contains(started))
                owner = &a, other = &b;
            else if (b.log().contains(started))
                owner = &b, other = &a;
        }
        ASSERT_TRUE(owner) << a.log().toStdString() << b.log().toStdString();
        EXPECT_EQ(other->waitForExit(std::chrono::seconds(15)), 0) << other->log().toStdString();
        EXPECT_TRUE(other->log().contains(QStringLiteral("Tarvelo: already running")))
            << other->log().toStdString();
        // If both copies logged a start, `a` was taken as the owner and `b` fails here.
        EXPECT_FALSE(other->log().contains(started)) << "both copies started";
        EXPECT_TRUE(owner->isRunning());
        EXPECT_EQ(owner->terminate(), 0) << owner->log().toStdString();
    }
}
