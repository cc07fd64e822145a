/*
 * Checks a trigger that fires once a day at a given local time. The pure calculation of the next
 * occurrence is tested against fixed dates, including the change to summer time. The other tests
 * arm a real trigger on a test clock that runs on by itself and can be set, and let the event loop
 * turn until the trigger reacts. Starting shortly before the armed time keeps the real waiting
 * short.
 */
#include "capture_native/host/plugin/daily_trigger.h"
#include "capture_native/host/plugin/tests/test_clock.h"
#include "tests/support/async_wait.h"

#include <gtest/gtest.h>

using tarvelo::host::DailyTrigger;
using tarvelo::host::testing::TestClock;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

namespace {

TEST(DailyTriggerTest, NextOccurrenceIsTheNextTimeTheLocalClockShows) {
    struct Case {
        const char* name;
        QDateTime now;
        QTime time;
        QDateTime expected;
    };
    // The result is strictly later than now, so 20:00 asked at 20:00 gives the next day. On 29
    // March 2026 Berlin's clocks go from 2:00 straight to 3:00; 2:30 does not exist then, and the
    // first moment after the gap, 3:00, is expected.
    const Case cases[] = {
        {"later today", TestClock::berlin(2026, 5, 4, 19, 0), QTime(20, 0),
         TestClock::berlin(2026, 5, 4, 20, 0)},
        {"exactly now is tomorrow", TestClock::berlin(2026, 5, 4, 20, 0), QTime(20, 0),
         TestClock::berlin(2026, 5, 5, 20, 0)},
        {"across midnight", TestClock::berlin(2026, 5, 4, 23, 59, 30), QTime(0, 0),
         TestClock::berlin(2026, 5, 5, 0, 0)},
        {"across the year", TestClock::berlin(2026, 12, 31, 22, 0), QTime(7, 30),
         TestClock::berlin(2027, 1, 1, 7, 30)},
        {"over the night summer time starts", TestClock::berlin(2026, 3, 28, 21, 0), QTime(20, 0),
         TestClock::berlin(2026, 3, 29, 20, 0)},
        {"a time summer time skips", TestClock::berlin(2026, 3, 29, 1, 0), QTime(2, 30),
         TestClock::berlin(2026, 3, 29, 3, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime next = DailyTrigger::nextOccurrence(c.now, c.time);
        EXPECT_EQ(next, c.expected) << next.toString(Qt::ISODateWithMs).toStdString();
        // QDateTime compares instants whatever their time zone, so the local time is checked
        // separately.
        EXPECT_EQ(next.time(), c.expected.time());
    }
    // The night summer time starts has 23 hours.
    EXPECT_EQ(TestClock::berlin(2026, 3, 28, 20, 0)
                  .secsTo(DailyTrigger::nextOccurrence(TestClock::berlin(2026, 3, 28, 20, 0),
                                                       QTime(20, 0))),
              23 * 3600);
}

// The trigger's clock, counting how often the trigger has read it: a trigger that read the
// clock again after firing and did not fire has decided against firing twice.
struct CountingClock {
    explicit CountingClock(const TestClock& clock)
        : now(clock.clock()) {}
    DailyTrigger::Clock clock() {
        // The function keeps a pointer to this object, which must therefore outlive the trigger.
        // The tests declare it first, so it is destroyed last.
        return [this] {
            ++reads;
            return now();
        };
    }
    // Waits until the trigger has read the clock `more` more times.
    bool readAgain(int more = 2) {
        // Counts from the reads made so far: with 5 seen, the default waits for the seventh.
        const int seen = reads;
        return waitUntil([&] { return reads >= seen + more; });
    }

    DailyTrigger::Clock now;
    int reads = 0;
};

TEST(DailyTriggerTest, FiresOnceAtMidnightThenWaitsForTheNextDay) {
    using namespace std::chrono_literals;
    // Midnight is 150 ms away, and the clock gets there on its own.
    TestClock clock(TestClock::berlin(2026, 5, 4, 23, 59, 59, 850));
    CountingClock counted(clock);
    DailyTrigger trigger(counted.clock(), 50ms);
    int fired = 0;
    QObject::connect(&trigger, &DailyTrigger::fired, [&] { ++fired; });
    trigger.arm(QTime(0, 0));
    EXPECT_EQ(trigger.nextFire(), TestClock::berlin(2026, 5, 5, 0, 0));

    ASSERT_TRUE(waitUntil([&] { return fired > 0; }, std::chrono::milliseconds(2000)));
    ASSERT_TRUE(counted.readAgain());
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(trigger.nextFire(), TestClock::berlin(2026, 5, 6, 0, 0));
}

TEST(DailyTriggerTest, DisarmedItNeverFires) {
    TestClock clock(TestClock::berlin(2026, 5, 4, 19, 59, 59, 850));
    DailyTrigger trigger(clock.clock());
    int fired = 0;
    QObject::connect(&trigger, &DailyTrigger::fired, [&] { ++fired; });
    trigger.arm(QTime(20, 0));
    trigger.disarm();
    EXPECT_EQ(trigger.nextFire(), std::nullopt);
    // Well past the time it was armed for.
    const auto now = clock.clock();
    // The armed time lies 150 ms ahead and the wait ends 150 ms after it, so a timer left running
    // would have had its chance to fire.
    ASSERT_TRUE(waitUntil([&] { return now() >= TestClock::berlin(2026, 5, 4, 20, 0, 0, 150); }));
    drainEvents();
    EXPECT_EQ(fired, 0);
}

TEST(DailyTriggerTest, FollowsTheWallClockWhenItJumps) {
    using namespace std::chrono_literals;
    TestClock clock(TestClock::berlin(2026, 5, 4, 19, 0));
    CountingClock counted(clock);
    DailyTrigger trigger(counted.clock(), 50ms);
    int fired = 0;
    QObject::connect(&trigger, &DailyTrigger::fired, [&] { ++fired; });
    trigger.arm(QTime(20, 0));

    // Set back a day: the next firing moves with it.
    clock.setNow(TestClock::berlin(2026, 5, 3, 19, 0));
    ASSERT_TRUE(
        waitUntil([&] { return trigger.nextFire() == TestClock::berlin(2026, 5, 3, 20, 0); }));
    EXPECT_EQ(fired, 0);

    // Asleep over the time: it fires once on waking, then waits for the next day.
    clock.setNow(TestClock::berlin(2026, 5, 3, 22, 15));
    // The jump from 19:00 to 22:15 passes 20:00. The missed firing is made up for once, and the
    // next one is due on 4 May.
    ASSERT_TRUE(waitUntil([&] { return fired > 0; }));
    ASSERT_TRUE(counted.readAgain());
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(trigger.nextFire(), TestClock::berlin(2026, 5, 4, 20, 0));
}

} // namespace
