/*
 * Checks when a callback tied to a window's first paint fires: after the paint, after a fallback
 * delay if no paint comes, or not at all if the window is destroyed first. The tests count runs
 * while pumping events and keep waiting after the expected run to catch a second one.
 */
#include "host_app/first_paint.h"
#include "tests/support/async_wait.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

using tarvelo::host_app::afterFirstPaint;
using tarvelo::testing::waitUntil;

namespace {

// Lets a fixed time pass while waitUntil() polls; its result is dropped, since running out the
// time is the goal.
void wait(int ms) {
    QDeadlineTimer timer(ms);
    waitUntil([&] { return timer.hasExpired(); });
}

TEST(AfterFirstPaint, RunsOnceAfterTheWindowPaintedAndNotBefore) {
    QLabel window(QStringLiteral("first"));
    int runs = 0;
    // At 30 s the fallback lies far beyond the waits here, so only painting can account for the
    // run.
    afterFirstPaint(window, std::chrono::seconds(30), [&] { ++runs; });
    wait(100);
    EXPECT_EQ(runs, 0) << "nothing painted yet";
    window.show();
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
    window.repaint();
    wait(100);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, AWindowThatNeverShowsRunsItAfterTheFallback) {
    QLabel window;
    int runs = 0;
    afterFirstPaint(window, std::chrono::milliseconds(50), [&] { ++runs; });
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
    window.show();
    wait(100);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, NothingRunsOnceTheWindowHasGone) {
    auto window = std::make_unique<QLabel>();
    int runs = 0;
    afterFirstPaint(*window, std::chrono::milliseconds(50), [&] { ++runs; });
    window.reset();
    // Three times the 50 ms fallback, so a timer that outlived the window would have fired by now.
    wait(150);
    EXPECT_EQ(runs, 0);
}

} // namespace
