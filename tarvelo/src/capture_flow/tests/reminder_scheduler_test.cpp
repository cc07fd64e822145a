/*
 * Runs the reminder scheduler through the gateway, the plug-in client and an in-process channel
 * pair to a fake host, then compares the host's ordered call log with the expected one. Handlers
 * log a call before they answer it, so refused calls appear too. Most tests use the fixture's sync
 * helper, which clears the log and waits for the pass to end; those about failing or overlapping
 * calls also use the scheduler directly. The scheduler lives for a whole test, so each expected
 * log depends on the syncs before it. The functions for times and word counts are tested without
 * the fixture.
 */
#include "capture_native/ui/method_channel_capture_native.h"
#include "capture_native/ui/platform_call_error.h"
#include "capture_native/ui/tests/fake_host.h"
#include "tarvelo/src/capture_flow/native_reminders_gateway.h"
#include "tarvelo_api/tests/outcome.h"
#include "tarvelo_app_core/src/reminders/reminder_scheduler.h"
#include "tests/support/async_wait.h"

#include <QTimer>
#include <gtest/gtest.h>

using tarvelo::NativeRemindersGateway;
using tarvelo::api::Account;
using tarvelo::api::Word;
using tarvelo::api::WordFsrs;
using tarvelo::app_core::reminders::countReviewableAt;
using tarvelo::app_core::reminders::nextOccurrence;
using tarvelo::app_core::reminders::parseHhmm;
using tarvelo::app_core::reminders::ReminderScheduler;
using tarvelo::capture_native::CaptureNative;
using tarvelo::capture_native::CaptureNativePlatform;
using tarvelo::capture_native::MethodChannelCaptureNative;
using tarvelo::capture_native::PlatformCallError;
using tarvelo::capture_native::testing::FakeHost;
using tarvelo::engine::InProcessMessenger;
using tarvelo::engine::MethodCall;
using tarvelo::engine::MethodReply;
using tarvelo::testing::awaitTask;
using tarvelo::testing::outcomeOf;

namespace {

// Earlier than the times the fixture's tests schedule, so the next occurrence is still on 10
// March. The test that needs tomorrow moves the fixture's clock to 08:00.
const QDateTime kNow(QDate(2026, 3, 10), QTime(7, 0));

// The time stays optional so that an enabled account with no time at all can be told apart from
// one whose time does not parse.
Account account(const QString& id, bool enabled, std::optional<QString> time) {
    Account a;
    a.id = id;
    a.reminderEnabled = enabled;
    a.reminderTime = std::move(time);
    return a;
}

// Keeps the id and the enabled flag fixed, so two accounts made here differ in nothing but the
// spelling of the time.
Account reminderAt(const char* time) {
    return account(QStringLiteral("u1"), true, QString::fromUtf8(time));
}

// Both times are in milliseconds since the epoch. Without a due time the word has no schedule,
// which counts as reviewable unless it is also deleted.
Word word(std::optional<qint64> dueAt, std::optional<qint64> deletedAt = std::nullopt) {
    Word w;
    w.id = QStringLiteral("w");
    if (dueAt)
        w.fsrs = WordFsrs{1.0, *dueAt};
    w.deletedAt = deletedAt;
    return w;
}

// The real plug-in client over engine channels to a host end that answers the reminder
// calls and writes them into `log`.
class ReminderSchedulerTest : public ::testing::Test {
protected:
    // Each object is built on the one before it, from the channel ends up to the scheduler. The
    // handlers and both scheduler callbacks read the fixture's fields when they are called, so a
    // test can change the words, the clock or the permission between passes.
    ReminderSchedulerTest() {
        std::tie(hostEnd, moduleEnd) = InProcessMessenger::createPair();
        host = std::make_shared<FakeHost>(*hostEnd);
        // The facade below is built without arguments, so the client it works with has to be
        // registered first.
        CaptureNativePlatform::setInstance(
            std::make_unique<MethodChannelCaptureNative>(*moduleEnd));
        facade = std::make_unique<CaptureNative>();
        gateway = std::make_unique<NativeRemindersGateway>(*facade);
        scheduler = std::make_unique<ReminderScheduler>(
            *gateway,
            [this]() -> QCoro::Task<std::vector<Word>> {
                // The co_return below makes this lambda a coroutine, so the exception is kept in
                // the task and surfaces where the task is awaited, not at the call.
                if (wordsFail)
                    throw std::runtime_error("offline");
                co_return std::vector<Word>(words);
            },
            [this] { return now; });

        host->answers[QStringLiteral("requestNotificationPermission")] =
            [this](const MethodCall&, const MethodReply& reply) {
                log << QStringLiteral("permission");
                // The handler returns before the answer is given, so the reply is captured by
                // value. Even a delay of 0 answers from the event loop, which leaves the pass
                // suspended at this point.
                QTimer::singleShot(permissionDelay, [this, reply] { reply.success(granted); });
            };
        host->answers[QStringLiteral("showImmediateNotification")] =
            [this](const MethodCall& call, const MethodReply& reply) {
                log << QStringLiteral("notice ") +
                           call.arguments.toMap()[QStringLiteral("body")].toString();
                reply.success();
            };
        host->answers[QStringLiteral("scheduleDailyReminder")] = [this](const MethodCall& call,
                                                                        const MethodReply& reply) {
            const QVariantMap map = call.arguments.toMap();
            // Logs the parsed numbers without padding: "08:30" arrives as 8 and 30 and is written
            // as "schedule 8:30".
            log << QStringLiteral("schedule %1:%2")
                       .arg(map[QStringLiteral("hour")].toInt())
                       .arg(map[QStringLiteral("minute")].toInt());
            // Uses up one refusal per call. With 1, the first call fails and leaves 0, and the
            // next succeeds; at 0 the left side stops the decrement, so the counter never goes
            // negative.
            if (scheduleFailures > 0 && scheduleFailures--)
                reply.error(QStringLiteral("scheduleFailed"), QStringLiteral("no notifications"));
            else
                reply.success();
        };
        host->answers[QStringLiteral("cancelReminder")] = [this](const MethodCall&,
                                                                 const MethodReply& reply) {
            log << QStringLiteral("cancel");
            if (cancelFailures > 0 && cancelFailures--)
                reply.error(QStringLiteral("cancelFailed"), QStringLiteral("no notifications"));
            else
                reply.success();
        };
    }
    // The registered client was built on moduleEnd, which is destroyed with the other members
    // after this body. Clearing the instance here keeps it from outlasting that channel end.
    ~ReminderSchedulerTest() override { CaptureNativePlatform::setInstance(nullptr); }

    // Runs one sync to its end and answers the calls it made.
    QStringList sync(std::optional<Account> a, bool signedIn = true, bool force = false) {
        // Cleared first, so the result holds this pass alone; an empty list means that the
        // scheduler did not call the host.
        log.clear();
        awaitTask(scheduler->sync(std::move(a), signedIn, force));
        return log;
    }

    // Members are destroyed in reverse order: the scheduler goes first and the channel ends last,
    // so nothing outlives what it was built on. Keep this order when adding members.
    std::unique_ptr<InProcessMessenger> hostEnd;
    std::unique_ptr<InProcessMessenger> moduleEnd;
    std::shared_ptr<FakeHost> host;
    std::unique_ptr<CaptureNative> facade;
    std::unique_ptr<NativeRemindersGateway> gateway;
    std::unique_ptr<ReminderScheduler> scheduler;
    QStringList log;
    QDateTime now = kNow;
    // One undeleted word without a schedule is reviewable at any moment, so by default a pass has
    // a reason to schedule.
    std::vector<Word> words{word(std::nullopt)};
    bool wordsFail = false;
    bool granted = true;
    // The next calls of each kind that the host refuses.
    int scheduleFailures = 0;
    int cancelFailures = 0;
    // Milliseconds before the permission answer; a larger value holds a pass open while a test
    // makes further calls.
    int permissionDelay = 0;
};

// Single digits are accepted, so "8:5" gives 8 and 5. Signs, spaces, an empty part, a third part
// and values beyond 23:59 all give no result.
TEST(ReminderTimes, ParseHhmm) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> parsed;
    };
    const Case cases[] = {
        {"07:30", std::pair{7, 30}},  {"8:5", std::pair{8, 5}}, {"00:00", std::pair{0, 0}},
        {"23:59", std::pair{23, 59}}, {"24:00", std::nullopt},  {"07:60", std::nullopt},
        {"7", std::nullopt},          {"a:b", std::nullopt},    {"07:30:00", std::nullopt},
        {"", std::nullopt},           {" 7:30", std::nullopt},  {"+7:30", std::nullopt},
        {"-1:30", std::nullopt},      {"07:", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseHhmm(QString::fromUtf8(c.text)), c.parsed);
    }
}

// An occurrence equal to the current time does not count: at 07:30:00 sharp the answer is 07:30
// tomorrow, just as it is 20 seconds later.
TEST(ReminderTimes, NextOccurrenceIsStrictlyLater) {
    struct Case {
        const char* name;
        QTime now;
        QDateTime expected;
    };
    const QDate today(2026, 3, 10);
    const Case cases[] = {
        {"later today", QTime(7, 0), QDateTime(today, QTime(7, 30))},
        {"this very minute", QTime(7, 30), QDateTime(today.addDays(1), QTime(7, 30))},
        {"seconds into the minute", QTime(7, 30, 20), QDateTime(today.addDays(1), QTime(7, 30))},
        {"earlier today", QTime(9, 0), QDateTime(today.addDays(1), QTime(7, 30))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextOccurrence(QDateTime(today, c.now), 7, 30), c.expected);
    }
}

TEST(ReminderTimes, ReviewableWordsAreUndeletedAndUnscheduledOrDue) {
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1'000'000);
    // Three count: the unscheduled word, the one due exactly at the moment and the one due a
    // millisecond earlier. The word due at 1'000'001 is too late, and the last two are deleted,
    // although one is unscheduled and the other long due.
    const std::vector<Word> words{word(std::nullopt), word(1'000'000),       word(999'999),
                                  word(1'000'001),    word(std::nullopt, 5), word(10, 5)};
    EXPECT_EQ(countReviewableAt(words, moment), 3);
}

// The first pass has no earlier "off" to compare with, so it gives no notice. The same values
// again make no host call, and only the force flag repeats the work.
TEST_F(ReminderSchedulerTest, FirstPassSchedulesWithoutTheNoticeAndRepeatsCostNothing) {
    EXPECT_EQ(sync(reminderAt("08:30")), (QStringList{"permission", "schedule 8:30"}));
    EXPECT_EQ(sync(reminderAt("08:30")), QStringList());
    EXPECT_EQ(sync(reminderAt("08:30"), true, true), (QStringList{"permission", "schedule 8:30"}));
}

TEST_F(ReminderSchedulerTest, TurningRemindersOnFromOffAnnouncesIt) {
    EXPECT_EQ(sync(account(QStringLiteral("u1"), false, QStringLiteral("08:30"))),
              QStringList{"cancel"});
    // The notice goes out after permission is granted and before the schedule call.
    EXPECT_EQ(
        sync(reminderAt("08:30")),
        (QStringList{"permission",
                     "notice You’ll get a daily nudge at 08:30 when words are ready to review.",
                     "schedule 8:30"}));
    // Being signed out is not the same as having reminders off: the next sign-in with reminders on
    // schedules without a notice.
    EXPECT_EQ(sync(std::nullopt, false), QStringList{"cancel"});
    EXPECT_EQ(sync(reminderAt("08:30")), (QStringList{"permission", "schedule 8:30"}));
}

TEST_F(ReminderSchedulerTest, TimesThatDoNotParseCountAsOff) {
    sync(reminderAt("08:30"));
    // The reminder was on, so the bad time cancels it. The bad and missing times that follow are
    // the same "off" state and cost no further call.
    EXPECT_EQ(sync(reminderAt("24:00")), QStringList{"cancel"});
    for (const char* time : {"7", "a:b", "07:60"}) {
        SCOPED_TRACE(time);
        EXPECT_EQ(sync(reminderAt(time)), QStringList());
    }
    EXPECT_EQ(sync(account(QStringLiteral("u1"), true, std::nullopt)), QStringList());
}

// "07:30" and "7:30" give the same hour and minute, yet the changed text starts a new pass. The
// same text under another account id does so too.
TEST_F(ReminderSchedulerTest, SpellingOfTheTimeIsPartOfTheKey) {
    sync(reminderAt("07:30"));
    EXPECT_EQ(sync(reminderAt("7:30")), (QStringList{"permission", "schedule 7:30"}));
    EXPECT_EQ(sync(account(QStringLiteral("u2"), true, QStringLiteral("7:30"))),
              (QStringList{"permission", "schedule 7:30"}));
}

// A refusal is not remembered as settled, so unchanged values ask for permission again and the
// reminder returns once it is granted.
TEST_F(ReminderSchedulerTest, DeniedPermissionCancelsAndAsksAgainNextTime) {
    granted = false;
    EXPECT_EQ(sync(reminderAt("08:30")), (QStringList{"permission", "cancel"}));
    EXPECT_EQ(sync(reminderAt("08:30")), (QStringList{"permission", "cancel"}));
    granted = true;
    EXPECT_EQ(sync(reminderAt("08:30")), (QStringList{"permission", "schedule 8:30"}));
}

TEST_F(ReminderSchedulerTest, NothingDueAtTheNextOccurrenceCancelsAndKeepsTheKey) {
    // 07:30 tomorrow, because today's has passed; the word is due only after it.
    now = QDateTime(QDate(2026, 3, 10), QTime(8, 0));
    const QDateTime tomorrow(QDate(2026, 3, 11), QTime(7, 30));
    // Neither word counts: the first is due one millisecond after the occurrence, the second is
    // long due but deleted.
    words = {word(tomorrow.toMSecsSinceEpoch() + 1), word(0, 5)};
    EXPECT_EQ(sync(reminderAt("07:30")), (QStringList{"permission", "cancel"}));
    EXPECT_EQ(sync(reminderAt("07:30")), QStringList());

    // A word due exactly at the occurrence counts. The force flag is needed because account and
    // time are unchanged, and such a call was just shown to do nothing.
    words = {word(tomorrow.toMSecsSinceEpoch())};
    EXPECT_EQ(sync(reminderAt("07:30"), true, true), (QStringList{"permission", "schedule 7:30"}));
}

TEST_F(ReminderSchedulerTest, WordsThatCannotBeFetchedStillSchedule) {
    // A failed fetch must not be taken for "nothing due", which would end in a cancel.
    wordsFail = true;
    EXPECT_EQ(sync(reminderAt("08:30")), (QStringList{"permission", "schedule 8:30"}));
}

TEST_F(ReminderSchedulerTest, CallsDuringAPassCauseOneMorePassWithTheLastValues) {
    permissionDelay = 100;
    log.clear();
    auto first = scheduler->sync(reminderAt("08:30"), true);
    // Waits until the first pass has asked for permission, so that the calls below arrive while it
    // is still open.
    tarvelo::testing::waitUntil([&] { return log.size() == 1; });
    // Each call returns a finished task at once and replaces the values queued before it. 09:00
    // and 09:30 therefore never reach the host; only 10:15 gets a pass.
    for (auto* time : {"09:00", "09:30", "10:15"}) {
        auto joined = scheduler->sync(reminderAt(time), true);
        EXPECT_TRUE(joined.isReady());
    }
    awaitTask(std::move(first));
    EXPECT_EQ(log, (QStringList{"permission", "schedule 8:30", "permission", "schedule 10:15"}));
}

TEST_F(ReminderSchedulerTest, ForcedCallDuringAPassIsServedByTheNextPass) {
    permissionDelay = 100;
    log.clear();
    auto first = scheduler->sync(reminderAt("08:30"), true);
    tarvelo::testing::waitUntil([&] { return log.size() == 1; });
    scheduler->sync(reminderAt("08:30"), true, true);
    // This later call is not forced, but it must not cancel the force before it. Without that
    // force, the second pass would find the same values and make no calls.
    scheduler->sync(reminderAt("08:30"), true, false);
    awaitTask(std::move(first));
    EXPECT_EQ(log, (QStringList{"permission", "schedule 8:30", "permission", "schedule 8:30"}));
}

TEST_F(ReminderSchedulerTest, FailedPlugInCallReachesTheCallerAndIsTriedAgainNextTime) {
    scheduleFailures = 1;
    const auto failed = outcomeOf(scheduler->sync(reminderAt("08:30"), true));
    try {
        ASSERT_TRUE(failed.failure);
        // Rethrown so that its type can be checked: the host's error reply has to arrive as a
        // PlatformCallError with its code intact.
        std::rethrow_exception(failed.failure);
    } catch (const PlatformCallError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("scheduleFailed"));
    } catch (...) {
        ADD_FAILURE() << "another failure";
    }
    // Nothing was recorded: the same situation is scheduled by the next call.
    EXPECT_EQ(sync(reminderAt("08:30")), (QStringList{"permission", "schedule 8:30"}));
    EXPECT_EQ(sync(reminderAt("08:30")), QStringList());
}

TEST_F(ReminderSchedulerTest, FailedCancelAfterSignOutIsTriedAgainNextTime) {
    sync(reminderAt("08:30"));
    cancelFailures = 1;
    EXPECT_TRUE(outcomeOf(scheduler->sync(std::nullopt, false)).failure);
    // The failed cancel was not recorded, so the same signed-out state cancels again. Once that
    // succeeds, a further call stays quiet.
    EXPECT_EQ(sync(std::nullopt, false), QStringList{"cancel"});
    EXPECT_EQ(sync(std::nullopt, false), QStringList());
}

TEST_F(ReminderSchedulerTest, RemindersOnIsAnnouncedOnceWhenSchedulingMustBeTriedAgain) {
    sync(account(QStringLiteral("u1"), false, QStringLiteral("08:30")));
    scheduleFailures = 1;
    log.clear();
    // The notice is already out when scheduling fails, so the retry below must schedule without
    // repeating it.
    EXPECT_TRUE(outcomeOf(scheduler->sync(reminderAt("08:30"), true)).failure);
    EXPECT_EQ(log, (QStringList{"permission",
                                "notice You’ll get a daily nudge at 08:30 when words are ready "
                                "to review.",
                                "schedule 8:30"}));
    EXPECT_EQ(sync(reminderAt("08:30")), (QStringList{"permission", "schedule 8:30"}));
}

TEST_F(ReminderSchedulerTest, FailedPassStillRunsThePassQueuedBehindIt) {
    permissionDelay = 100;
    scheduleFailures = 1;
    log.clear();
    auto first = scheduler->sync(reminderAt("08:30"), true);
    tarvelo::testing::waitUntil([&] { return log.size() == 1; });
    // Queued while the first pass waits for permission. That pass still goes on with its own
    // values and is refused before the queued one cancels.
    scheduler->sync(std::nullopt, false);
    // The queued pass had the newest values and succeeded: the run ends well.
    EXPECT_FALSE(outcomeOf(std::move(first)).failure);
    EXPECT_EQ(log, (QStringList{"permission", "schedule 8:30", "cancel"}));
}

} // namespace
