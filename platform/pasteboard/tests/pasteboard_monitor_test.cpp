/*
 * Checks how copies are dated, with a clock moved by hand and a fake pasteboard, so ages are exact
 * and only the timer test needs real time. A test copies, advances the clock and compares text and
 * freshness together; whether poll() runs before the clock moves decides the moment at which the
 * copy is dated.
 */
#include "platform/pasteboard/fake_pasteboard.h"
#include "platform/pasteboard/pasteboard_monitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using tarvelo::platform::FakePasteboard;
using tarvelo::platform::PasteboardMonitor;
using tarvelo::platform::PasteboardText;

namespace {

class PasteboardMonitorTest : public ::testing::Test {
protected:
    PasteboardText text(std::optional<double> window = std::nullopt) {
        return monitor.currentText(window);
    }
    void advance(std::chrono::milliseconds by) { now += by; }

    std::chrono::steady_clock::time_point now{1000h};
    FakePasteboard pasteboard;
    // The clock reads now at each call, so advance() moves the monitor's time. Declared after the
    // pasteboard, which must outlive it.
    PasteboardMonitor monitor{pasteboard, [this] { return now; }};
};

} // namespace

TEST_F(PasteboardMonitorTest, FreshWithinTheWindowBoundaryIncluded) {
    struct Case {
        const char* name;
        std::chrono::milliseconds copiedAgo;
        std::optional<double> window;
        bool fresh;
    };
    const Case cases[] = {
        {"2.9 s", 2900ms, std::nullopt, true},         {"3.0 s", 3000ms, std::nullopt, true},
        {"3.1 s", 3100ms, std::nullopt, false},        {"7 s", 7000ms, std::nullopt, false},
        {"7 s, 10 s window", 7000ms, 10.0, true},      {"10 s, 10 s window", 10000ms, 10.0, true},
        {"10.1 s, 10 s window", 10100ms, 10.0, false},
    };
    // Each round copies again, which moves the counter and gives the same text a new date, so no
    // round depends on the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard.copyText(QStringLiteral("copied"));
        monitor.poll();
        advance(c.copiedAgo);
        EXPECT_EQ(text(c.window), (PasteboardText{QStringLiteral("copied"), c.fresh}));
    }
}

TEST_F(PasteboardMonitorTest, TextThereBeforeTheMonitorIsNeverFreshUntilCopiedAgain) {
    FakePasteboard earlier;
    earlier.copyText(QStringLiteral("old"));
    PasteboardMonitor watching(earlier, [this] { return now; });
    EXPECT_EQ(watching.currentText(), (PasteboardText{QStringLiteral("old"), false}));
    // Even a window of a billion seconds is not enough: there is no change time at all, not merely
    // an old one.
    EXPECT_EQ(watching.currentText(1e9), (PasteboardText{QStringLiteral("old"), false}));

    // The same text again still moves the counter.
    advance(60s);
    earlier.copyText(QStringLiteral("old"));
    EXPECT_EQ(watching.currentText(), (PasteboardText{QStringLiteral("old"), true}));
}

TEST_F(PasteboardMonitorTest, ACopySinceTheLastTickCountsAtOnce) {
    advance(10s);
    pasteboard.copyText(QStringLiteral("just now"));
    advance(100ms);
    // No poll() ran since the copy, so this call dates it: its age is 0, not 100 ms.
    EXPECT_EQ(text(), (PasteboardText{QStringLiteral("just now"), true}));
}

TEST_F(PasteboardMonitorTest, ChangesWithoutPlainTextLeaveTheChangeTimeAlone) {
    pasteboard.copyText(QStringLiteral("words"));
    monitor.poll();
    advance(2500ms);
    pasteboard.copyOther();
    monitor.poll();
    advance(1000ms);
    // 3.5 s after the text: an image counted as a change would make this fresh.
    EXPECT_EQ(text(), (PasteboardText{std::nullopt, false}));

    pasteboard.copyText(QStringLiteral("more"));
    // With the kinds unreadable the copy sets no change time; the last one is still that of the
    // first text, 3.5 s back.
    pasteboard.unreadable = true;
    EXPECT_EQ(text(), (PasteboardText{QStringLiteral("more"), false}));
}

TEST_F(PasteboardMonitorTest, TheTimerNotesACopyWhenItHappensNotWhenItIsRead) {
    monitor.start();
    monitor.start();
    pasteboard.copyText(QStringLiteral("ticked"));
    QElapsedTimer clock;
    clock.start();
    // Real time for the 400 ms timer to fire, while now stands still.
    while (clock.elapsed() < 600)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The tick saw the copy at this time; read 3.5 s later it is stale.
    advance(3500ms);
    EXPECT_EQ(text(), (PasteboardText{QStringLiteral("ticked"), false}));
}
