/*
 * Drives ReminderNotificationScheduler with a fake notification service, a clock set by the test,
 * and defaults held in memory or in settings. Reminders are scheduled a fraction of a second
 * before they fall due, and the tests then wait briefly and run the event loop. What was shown is
 * read from the fake service, and clicks are followed through the notification center to the
 * surface they ask for. Calling start() again on the same stored values stands in for a restart of
 * the host. The last test sends the same operations through the plug-in's channel.
 */
#include "capture_native/host/plugin/host_notifications.h"
#include "capture_native/host/plugin/reminder_notification_scheduler.h"
#include "capture_native/host/plugin/tests/plugin_fixture.h"
#include "capture_native/host/plugin/tests/test_clock.h"
#include "platform/notifications/fake_notification_service.h"
#include "platform/user_defaults/memory_user_defaults.h"
#include "platform/user_defaults/settings_user_defaults.h"
#include "tests/support/async_wait.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace tarvelo;
using host::ReminderNotificationScheduler;
using host::testing::TestClock;
using platform::DesktopNotification;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

namespace {

// Serves both as the tag of the shown reminder and as the defaults key under which it is stored.
const QString kDailyReview = QStringLiteral("tarvelo.dailyReview");
const QVariantMap kOpensReview{{QStringLiteral("surface"), QStringLiteral("review")}};

class ReminderSchedulerTest : public ::testing::Test {
protected:
    ReminderSchedulerTest() {
        // A click ends up as this notification, so `surfaces` lists the surfaces asked for, in
        // order.
        center.observe(host::kShowSurfaceNotification, &observer,
                       [this](const platform::Notification& n) { surfaces << n.userInfo; });
    }

    // A scheduler as the host creates it at start; the clock starts at `now`.
    void start(const QDateTime& now, platform::UserDefaults* stored = nullptr) {
        // The clock has to be set before the scheduler is built, because a stored reminder is
        // armed on construction, relative to this time.
        clock.setNow(now);
        auto fake = std::make_unique<platform::FakeNotificationService>();
        service = fake.get();
        // The old scheduler goes before the new one is made. Assignment alone would build the new
        // one first, and for a moment two would work on the same defaults.
        scheduler.reset();
        scheduler = std::make_unique<ReminderNotificationScheduler>(
            std::move(fake), stored ? *stored : defaults, center, clock.clock());
    }

    // Lets the clock run past a reminder due within 150 ms.
    static void passTheReminderTime() {
        // Sleeping blocks this thread, so no timer can fire here; a reminder that fell due
        // meanwhile is delivered by drainEvents().
        QThread::msleep(300);
        drainEvents();
    }

    TestClock clock{QDateTime()};
    platform::MemoryUserDefaults defaults;
    platform::NotificationCenter center;
    QObject observer;
    QList<QVariantMap> surfaces;
    // Belongs to the scheduler, so it is valid only until the scheduler is reset; start() points
    // it at the new fake.
    platform::FakeNotificationService* service = nullptr;
    // Declared last so that it is destroyed before the clock, defaults and center it works with.
    std::unique_ptr<ReminderNotificationScheduler> scheduler;
};

TEST_F(ReminderSchedulerTest, TheDailyReminderFiresAtItsTimeAndOpensReview) {
    // The clock starts 150 ms before 20:00, so the reminder falls due almost at once.
    start(TestClock::berlin(2026, 5, 4, 19, 59, 59, 850));
    scheduler->scheduleDaily(20, 0, QStringLiteral("Time to review"),
                             QStringLiteral("<b>5</b> words are due"));
    ASSERT_TRUE(waitUntil([&] { return !service->shown.isEmpty(); }));
    const DesktopNotification& shown = service->shown.first();
    EXPECT_EQ(shown.tag, kDailyReview);
    EXPECT_EQ(shown.title, QStringLiteral("Time to review"));
    EXPECT_EQ(shown.body, QStringLiteral("<b>5</b> words are due"));

    // The click travels from the service through the scheduler to the center, where the fixture's
    // observer records it.
    service->click(0);
    EXPECT_EQ(surfaces, QList<QVariantMap>{kOpensReview});
}

TEST_F(ReminderSchedulerTest, SchedulingAgainReplacesThePendingReminder) {
    start(TestClock::berlin(2026, 5, 4, 19, 59, 59, 850));
    scheduler->scheduleDaily(20, 0, QStringLiteral("first"), QStringLiteral("b"));
    // The first reminder would be due in 150 ms. 07:30 has already passed on this day, so the
    // second is not due until the next morning.
    scheduler->scheduleDaily(7, 30, QStringLiteral("second"), QStringLiteral("b"));
    passTheReminderTime();
    EXPECT_TRUE(service->shown.isEmpty()) << "20:00 no longer fires";
    // The stored record is overwritten as well, which is why the restart below arms 07:30 and not
    // 20:00.
    EXPECT_EQ(defaults.value(kDailyReview).toMap().value(QStringLiteral("hour")), 7);

    // Next morning, one reminder, the later one.
    start(TestClock::berlin(2026, 5, 5, 7, 29, 59, 850));
    ASSERT_TRUE(waitUntil([&] { return !service->shown.isEmpty(); }));
    // A second wait gives a leftover reminder, or a repeat of this one, the chance to appear
    // before the count is checked.
    passTheReminderTime();
    ASSERT_EQ(service->shown.size(), 1);
    EXPECT_EQ(service->shown.first().title, QStringLiteral("second"));
}

TEST_F(ReminderSchedulerTest, AStoredReminderIsArmedAgainAtStart) {
    // The defaults file, read afresh as after a restart.
    auto firstRun = std::make_unique<platform::SettingsUserDefaults>();
    start(TestClock::berlin(2026, 5, 4, 12, 0), firstRun.get());
    // Midnight makes hour and minute both zero, which must count as real values and not as missing
    // ones. Seen from noon on 4 May it is next due at 00:00 on 5 May, 150 ms after the second run
    // starts.
    scheduler->scheduleDaily(0, 0, QStringLiteral("Review"), QStringLiteral("5 words & more"));
    // The scheduler refers to the defaults object, so it has to go before that object does.
    scheduler.reset();
    firstRun.reset();

    platform::SettingsUserDefaults secondRun;
    start(TestClock::berlin(2026, 5, 4, 23, 59, 59, 850), &secondRun);
    ASSERT_TRUE(waitUntil([&] { return !service->shown.isEmpty(); }));
    EXPECT_EQ(service->shown.first().tag, kDailyReview);
    EXPECT_EQ(service->shown.first().title, QStringLiteral("Review"));
    EXPECT_EQ(service->shown.first().body, QStringLiteral("5 words & more"));
    // `secondRun` is local to this test and would be gone before the fixture destroys the
    // scheduler, so the scheduler is reset here.
    scheduler.reset();
}

TEST_F(ReminderSchedulerTest, AnUnreadableStoredReminderArmsNothing) {
    // Stored unchanged, this record would be due 150 ms after each start below, so an empty list
    // shows that the one altered field was enough to reject it.
    const QVariantMap good{{QStringLiteral("hour"), 20},
                           {QStringLiteral("minute"), 0},
                           {QStringLiteral("title"), QStringLiteral("t")},
                           {QStringLiteral("body"), QStringLiteral("b")}};
    struct Case {
        const char* name;
        QString key;
        QVariant value;
    };
    // Hour 24 is one past the last valid hour. For "no minute" the key stays in the map but holds
    // an invalid value.
    const Case cases[] = {
        {"hour 24", QStringLiteral("hour"), 24},
        {"hour as words", QStringLiteral("hour"), QStringLiteral("eight")},
        {"no minute", QStringLiteral("minute"), {}},
        {"title a list", QStringLiteral("title"), QStringList{QStringLiteral("t")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new copy, so the faults do not add up.
        QVariantMap stored = good;
        stored.insert(c.key, c.value);
        defaults.setValue(kDailyReview, stored);
        start(TestClock::berlin(2026, 5, 4, 19, 59, 59, 850));
        passTheReminderTime();
        EXPECT_TRUE(service->shown.isEmpty());
    }
    // Here the whole value has the wrong type: text where a map is expected.
    defaults.setValue(kDailyReview, QStringLiteral("20:00"));
    start(TestClock::berlin(2026, 5, 4, 19, 59, 59, 850));
    passTheReminderTime();
    EXPECT_TRUE(service->shown.isEmpty());
}

TEST_F(ReminderSchedulerTest, CancelRemovesOnlyThePendingReminder) {
    // The reminder is due in 300 ms, which leaves time for the calls below to cancel it first.
    start(TestClock::berlin(2026, 5, 4, 19, 59, 59, 700));
    scheduler->scheduleDaily(20, 0, QStringLiteral("t"), QStringLiteral("b"));
    scheduler->showNow(QStringLiteral("Reminders on"), QStringLiteral("Daily at 20:00"));
    scheduler->cancelDaily();
    passTheReminderTime();

    // The confirmation has a tag of its own and is untouched by cancelDaily(), so it is the one
    // notification left.
    ASSERT_EQ(service->shown.size(), 1);
    EXPECT_EQ(service->shown.first().tag, QStringLiteral("tarvelo.reminderConfirmation"));
    EXPECT_EQ(service->shown.first().userInfo, kOpensReview);
    // Cancelling removes the stored record as well as the pending timer; otherwise the restart
    // below would arm the reminder again.
    EXPECT_FALSE(defaults.value(kDailyReview).isValid());

    start(TestClock::berlin(2026, 5, 5, 19, 59, 59, 850));
    passTheReminderTime();
    EXPECT_TRUE(service->shown.isEmpty()) << "nothing is armed after a restart";
}

TEST_F(ReminderSchedulerTest, AClickWithoutATextSurfaceOpensReview) {
    start(TestClock::berlin(2026, 5, 4, 12, 0));
    // A missing surface and one that is a number both lead to review; the text "wordBook" is
    // passed on unchanged.
    const QList<QVariantMap> userInfos{
        {},
        {{QStringLiteral("surface"), 3}},
        {{QStringLiteral("surface"), QStringLiteral("wordBook")}},
    };
    // The signal is emitted directly because these maps belong to no notification that was shown.
    for (const QVariantMap& userInfo : userInfos)
        Q_EMIT service->activated(userInfo);
    const QList<QVariantMap> expected{
        kOpensReview, kOpensReview, {{QStringLiteral("surface"), QStringLiteral("wordBook")}}};
    EXPECT_EQ(surfaces, expected);
}

TEST_F(ReminderSchedulerTest, PermissionIsTheServiceAnswer) {
    start(TestClock::berlin(2026, 5, 4, 12, 0));
    for (bool granted : {true, false}) {
        service->granted = granted;
        // The optional keeps a refusal apart from an answer that has not come yet; with a plain
        // bool both would read false.
        std::optional<bool> answer;
        scheduler->requestAuthorization([&](bool value) { answer = value; });
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, granted);
    }
}

// Through the channel: the UI module's calls reach the notifications, and a click comes back
// to it as showSurface.
class ReminderChannelTest : public host::testing::PluginFixture {};

TEST_F(ReminderChannelTest, ChannelCallsReachNotificationsAndAClickShowsReview) {
    start();
    auto fake = std::make_unique<platform::FakeNotificationService>();
    platform::FakeNotificationService* service = fake.get();
    service->granted = false;
    // The scheduler shares the plug-in's defaults, so the test can read there what a channel call
    // stored. It also shares the fixture's center, through which a click gets back to the plug-in.
    plugin->setReminders(std::make_unique<ReminderNotificationScheduler>(
        std::move(fake), plugin->defaults(), notifications));

    EXPECT_EQ(call(QStringLiteral("requestNotificationPermission")).value(), QVariant(false));
    const QVariantMap daily{{QStringLiteral("hour"), 21},
                            {QStringLiteral("minute"), 15},
                            {QStringLiteral("title"), QStringLiteral("Time to review")},
                            {QStringLiteral("body"), QStringLiteral("3 words are due")}};
    EXPECT_TRUE(call(QStringLiteral("scheduleDailyReminder"), daily).isSuccess());
    // The record is stored with the same four keys and values that the UI module sent.
    EXPECT_EQ(plugin->defaults().value(kDailyReview), QVariant(daily));
    EXPECT_TRUE(call(QStringLiteral("showImmediateNotification"),
                     QVariantMap{{QStringLiteral("title"), QStringLiteral("On")},
                                 {QStringLiteral("body"), QStringLiteral("Daily at 21:15")}})
                    .isSuccess());
    ASSERT_EQ(service->shown.size(), 1);
    EXPECT_EQ(service->shown.first().title, QStringLiteral("On"));
    EXPECT_TRUE(call(QStringLiteral("cancelReminder")).isSuccess());
    EXPECT_FALSE(plugin->defaults().value(kDailyReview).isValid());

    service->click(0);
    // The plug-in's call to the UI module crosses the messenger and may arrive after click() has
    // returned, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !uiCalls.isEmpty(); }));
    EXPECT_EQ(uiCalls, QStringList{QStringLiteral("showSurface review")});
}

} // namespace
