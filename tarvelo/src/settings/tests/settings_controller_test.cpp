/*
 * Drives SettingsController through callbacks that play the host and the account backend. Each
 * account update is noted in sent and then waits on a PendingReply, so a test decides when and how
 * it ends; the other callbacks answer at once from fixture fields. finishNext ends the oldest open
 * update and drains the event loop, which makes the order of sending also the order of answering.
 * The last test stands apart and checks how stored reminder times are read.
 */
#include "capture_native/ui/platform_call_error.h"
#include "tarvelo/src/settings/reminder_time.h"
#include "tarvelo/src/settings/settings_controller.h"
#include "tarvelo/src/settings/shortcut_rules.h"
#include "tarvelo_api/src/errors.h"
#include "tests/support/async_wait.h"

#include <QCoroSignal>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using tarvelo::api::ApiException;
using tarvelo::api::TarveloApi;
using tarvelo::capture_native::PlatformCallError;
using tarvelo::settings::CapturePermission;
using tarvelo::settings::SaveStatus;
using tarvelo::settings::SettingField;
using tarvelo::settings::SettingsController;
using tarvelo::settings::ShortcutRoute;
using tarvelo::settings::TarveloShortcut;
using tarvelo::testing::awaitTask;
using tarvelo::testing::drainEvents;

namespace {

// One account update held open until the test says how it ends.
class PendingReply : public QObject {
    Q_OBJECT
public:
    // sendUpdate turns these into outcomes: Saved returns normally, Refused throws an
    // ApiException, and Undelivered throws a plain runtime error.
    enum class End { Saved, Refused, Undelivered };
    // The value crosses the signal as an int, and sendUpdate casts it back.
    void finish(End end) { Q_EMIT finished(int(end)); }
Q_SIGNALS:
    void finished(int end);
};

// Lists only the fields that are set, in a fixed order, so one string shows exactly what an update
// carried. A set false still appears, as "reminder=0", which keeps it apart from a field left out.
QString describe(const TarveloApi::AccountChanges& c) {
    QStringList parts;
    if (c.explanationLanguage)
        parts << QStringLiteral("explanation=") + *c.explanationLanguage;
    if (c.explanationFollowsLearning)
        parts << QStringLiteral("follows=%1").arg(*c.explanationFollowsLearning);
    if (c.learningLanguage)
        parts << QStringLiteral("learning=") + *c.learningLanguage;
    if (c.reminderEnabled)
        parts << QStringLiteral("reminder=%1").arg(*c.reminderEnabled);
    if (c.reminderTime)
        parts << QStringLiteral("time=") + *c.reminderTime;
    return parts.join(u' ');
}

// "none" stands for a field without a status, which is how a saved field reads.
QString statusText(const std::optional<SaveStatus>& status) {
    if (!status)
        return QStringLiteral("none");
    switch (*status) {
    case SaveStatus::Saving:
        return QStringLiteral("saving");
    case SaveStatus::Queued:
        return QStringLiteral("queued");
    case SaveStatus::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

// A controller whose account updates are written to `sent` and held open in `replies`; the
// host callbacks answer what the test put in place.
class SettingsControllerTest : public ::testing::Test {
protected:
    SettingsControllerTest() { controller = make(true); }

    // The callbacks read the fixture's fields when they are called, not when they are built, so a
    // test can change an answer after the controller exists. Without a saver, saveShortcut stays
    // empty.
    std::unique_ptr<SettingsController> make(bool withShortcutSaver) {
        SettingsController::Callbacks callbacks{
            .hasScreenRecordingPermission = [this]() -> QCoro::Task<bool> {
                if (permissionFails)
                    throw std::runtime_error("no answer");
                co_return permitted;
            },
            .openScreenRecordingSettings = [this]() -> QCoro::Task<void> {
                ++settingsOpened;
                throw std::runtime_error("no settings pane");
                // Never reached, but it makes this lambda a coroutine. The exception is then kept
                // in the task and thrown where the task is awaited, rather than straight out of
                // the call.
                co_return;
            },
            .saveAccount = [this](TarveloApi::AccountChanges changes) -> QCoro::Task<void> {
                return sendUpdate(std::move(changes));
            },
            .loadShortcuts = [this]() -> QCoro::Task<QList<TarveloShortcut>> {
                if (loadFails)
                    throw std::runtime_error("host gone");
                co_return loaded;
            },
            .loadShortcutRoute = [this]() -> QCoro::Task<ShortcutRoute> { co_return route; },
        };
        if (withShortcutSaver) {
            callbacks.saveShortcut = [this](QString action, QString key,
                                            QStringList modifiers) -> QCoro::Task<TarveloShortcut> {
                // Hands on the member function's task. That coroutine keeps its own copies of the
                // arguments, so nothing refers to this lambda's parameters once it returns.
                return storeShortcut(action, key, modifiers);
            };
        }
        auto made = std::make_unique<SettingsController>(std::move(callbacks));
        QObject::connect(made.get(), &SettingsController::changed, [this] { ++notifications; });
        return made;
    }

    QCoro::Task<void> sendUpdate(TarveloApi::AccountChanges changes) {
        // Noted before the first suspension, so tests can check sent directly after a setter
        // returns.
        sent << describe(changes);
        // The queue and this suspended coroutine share the reply. It therefore stays alive while
        // awaited, even after a test clears the queue or finishNext removes it.
        auto reply = std::make_shared<PendingReply>();
        replies.push_back(reply);
        const auto end = PendingReply::End(co_await qCoro(reply.get(), &PendingReply::finished));
        if (end == PendingReply::End::Refused)
            throw ApiException(422, QStringLiteral("bad_language"));
        if (end == PendingReply::End::Undelivered)
            throw std::runtime_error("connection refused");
    }

    QCoro::Task<TarveloShortcut> storeShortcut(QString action, QString key, QStringList modifiers) {
        // Noted before a possible refusal, so stored shows what reached the host even when the
        // host then fails.
        stored << action + u' ' + key + u' ' + modifiers.join(u',');
        if (hostRefusal)
            std::rethrow_exception(hostRefusal);
        // The title and display text are ones the controller would not derive from the key, so a
        // test can tell the host's answer from a locally built shortcut.
        co_return TarveloShortcut{action, QStringLiteral("Stored"), key, modifiers,
                                  QStringLiteral("by host")};
    }

    // Ends the oldest open update and lets the controller react.
    void finishNext(PendingReply::End end) {
        ASSERT_FALSE(replies.empty());
        // The local copy keeps the reply alive while it signals. It is removed first because
        // ending an update can start a rerun, which adds its own reply at the back.
        auto reply = replies.front();
        replies.pop_front();
        reply->finish(end);
        drainEvents();
    }

    QString status(SettingField field) const { return statusText(controller->saveStatusOf(field)); }

    std::unique_ptr<SettingsController> controller;
    QStringList sent;
    std::deque<std::shared_ptr<PendingReply>> replies;
    QStringList stored;
    // Null means that the host accepts the shortcut.
    std::exception_ptr hostRefusal;
    QList<TarveloShortcut> loaded;
    bool loadFails = false;
    ShortcutRoute route = ShortcutRoute::X11Keys;
    bool permitted = true;
    bool permissionFails = false;
    int settingsOpened = 0;
    // Counts changed signals from every controller made by this fixture; tests reset it before the
    // part they measure.
    int notifications = 0;
};

using End = PendingReply::End;

// The setters run back to back while the first reply is still open. For the times, 07:00 goes out
// at once and the next three only mark the field; when the first update ends, a single rerun
// carries 07:45, and 07:15 and 07:30 are never sent.
TEST_F(SettingsControllerTest, ChangesWhileAnUpdateIsInFlightCoalesceIntoOneRerun) {
    struct Case {
        const char* name;
        std::function<void(SettingsController&)> changes;
        QStringList sentWhileFirstInFlight;
        QStringList sentInTheEnd;
    };
    const Case cases[] = {
        {"the same language twice sends once",
         [](SettingsController& c) {
             // Repeating the value already in flight marks no rerun.
             c.setExplanationLanguage(QStringLiteral("de"));
             c.setExplanationLanguage(QStringLiteral("de"));
         },
         {"explanation=de"},
         {"explanation=de"}},
        {"a second language waits for the first and is sent after it",
         [](SettingsController& c) {
             c.setLearningLanguage(QStringLiteral("es"));
             c.setLearningLanguage(QStringLiteral("fr"));
         },
         {"learning=es"},
         {"learning=es", "learning=fr"}},
        {"three quick time changes lead to one more update with the last",
         [](SettingsController& c) {
             c.setReminderTime(QStringLiteral("07:00"));
             c.setReminderTime(QStringLiteral("07:15"));
             c.setReminderTime(QStringLiteral("07:30"));
             c.setReminderTime(QStringLiteral("07:45"));
         },
         {"time=07:00"},
         {"time=07:00", "time=07:45"}},
        {"fields run independently",
         [](SettingsController& c) {
             // Each field has its own update in flight, so neither of these waits for the other.
             c.setRemindersOn(true);
             c.setExplanationFollowsLearning();
         },
         {"reminder=1", "follows=1"},
         {"reminder=1", "follows=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller = make(true);
        // Cleared for each case because the fixture's records outlive the controller that was just
        // replaced.
        sent.clear();
        replies.clear();
        c.changes(*controller);
        EXPECT_EQ(sent, c.sentWhileFirstInFlight);
        // Ending an update can add a rerun to the queue, so this runs until nothing is left
        // instead of over a fixed count.
        while (!replies.empty())
            finishNext(End::Saved);
        EXPECT_EQ(sent, c.sentInTheEnd);
        EXPECT_FALSE(
            controller->anyUnsaved({SettingField::Explanation, SettingField::Learning,
                                    SettingField::ReminderEnabled, SettingField::ReminderTime}));
    }
}

TEST_F(SettingsControllerTest, HowAnUpdateEndsSetsTheFieldsStatus) {
    struct Case {
        const char* name;
        End end;
        const char* status;
    };
    const Case cases[] = {
        {"saved clears the status", End::Saved, "none"},
        {"refused by the backend is failed", End::Refused, "failed"},
        {"never delivered is queued", End::Undelivered, "queued"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller = make(true);
        replies.clear();
        controller->setExplanationLanguage(QStringLiteral("ja"));
        EXPECT_EQ(status(SettingField::Explanation), "saving");
        finishNext(c.end);
        EXPECT_EQ(status(SettingField::Explanation), c.status);
        // The chosen value stays visible however the update ends; a refusal does not put the old
        // one back.
        EXPECT_EQ(controller->explanationOverride(), QStringLiteral("ja"));
    }
}

TEST_F(SettingsControllerTest, ARefusedChangeRunsAgainWhenMarkedAndOnRetry) {
    controller->setReminderTime(QStringLiteral("06:00"));
    controller->setReminderTime(QStringLiteral("06:30"));
    // 06:30 was set while 06:00 was in flight, so this refusal is followed by the marked rerun.
    // The second refusal has no mark behind it, and the failure stays.
    finishNext(End::Refused);
    EXPECT_EQ(status(SettingField::ReminderTime), "saving") << "the marked rerun starts at once";
    finishNext(End::Refused);
    EXPECT_EQ(status(SettingField::ReminderTime), "failed");

    sent.clear();
    // ReminderEnabled was never changed, so naming it in the retry sends nothing for it.
    controller->retryUnsaved({SettingField::ReminderEnabled, SettingField::ReminderTime});
    EXPECT_EQ(sent, QStringList{"time=06:30"}) << "the same value again";
    finishNext(End::Saved);
    EXPECT_EQ(status(SettingField::ReminderTime), "none");
}

TEST_F(SettingsControllerTest, RetrySendsFailedFieldsBeforeQueuedOnes) {
    controller->setExplanationLanguage(QStringLiteral("de"));
    controller->setLearningLanguage(QStringLiteral("it"));
    // Both updates are open at once and answered in the order sent: the explanation is
    // undelivered, then the learning language is refused. The retry below names Explanation first,
    // so the expected order can only come from the statuses.
    finishNext(End::Undelivered);
    finishNext(End::Refused);
    EXPECT_EQ(status(SettingField::Explanation), "queued");
    EXPECT_EQ(status(SettingField::Learning), "failed");

    sent.clear();
    controller->retryUnsaved({SettingField::Explanation, SettingField::Learning});
    EXPECT_EQ(sent, (QStringList{"learning=it", "explanation=de"}));
}

TEST_F(SettingsControllerTest, TheFirstChangeIsSavedEvenWhenItMatchesTheAccount) {
    // Turning reminders off may look like no change, yet it is sent, and the override holds false
    // rather than being empty.
    controller->setRemindersOn(false);
    EXPECT_EQ(sent, QStringList{"reminder=0"});
    EXPECT_EQ(controller->remindersOnOverride(), false);
}

TEST_F(SettingsControllerTest, ANewEpochDropsTheEarlierAccountsChanges) {
    controller->setAccountEpoch(1);
    controller->setLearningLanguage(QStringLiteral("es"));
    controller->setLearningLanguage(QStringLiteral("fr")); // marked for a rerun
    controller->setReminderTime(QStringLiteral("09:00"));
    finishNext(End::Undelivered); // the learning update: queued, then its rerun starts
    // The three are "learning=es", "time=09:00" and "learning=fr". The last two are still open
    // when the epoch changes, so the queue now holds the time followed by the rerun.
    ASSERT_EQ(sent.size(), 3);

    controller->setAccountEpoch(2);
    EXPECT_EQ(controller->learningOverride(), std::nullopt);
    EXPECT_EQ(controller->reminderTimeOverride(), std::nullopt);
    EXPECT_EQ(status(SettingField::Learning), "none");
    EXPECT_EQ(status(SettingField::ReminderTime), "none");

    // The new account's own change goes out at once, and the old answers land nowhere.
    controller->setLearningLanguage(QStringLiteral("pt"));
    // The old learning rerun is still open, yet it must not hold back the new account's change.
    // The queue is now the time, "fr" and "pt".
    EXPECT_EQ(sent.last(), "learning=pt");
    finishNext(End::Refused); // the old reminder time
    finishNext(End::Refused); // the old learning rerun
    EXPECT_EQ(status(SettingField::ReminderTime), "none");
    // The refusal belonged to "fr" of the first account, so it must not mark the "pt" update,
    // still in flight, as failed.
    EXPECT_EQ(status(SettingField::Learning), "saving");
    finishNext(End::Saved);
    EXPECT_EQ(status(SettingField::Learning), "none");
    EXPECT_EQ(sent.size(), 4) << "nothing of the first account was sent again";
}

TEST_F(SettingsControllerTest, AfterDisposeAnswersChangeNothingAndNoRerunStarts) {
    controller->setExplanationLanguage(QStringLiteral("ko"));
    controller->setExplanationLanguage(QStringLiteral("zh-Hans"));
    controller->dispose();
    // Reset after dispose, so that only signals caused by the late answer are counted.
    notifications = 0;
    finishNext(End::Refused);
    // The status stays where dispose left it, because the refusal is ignored. The marked "zh-Hans"
    // is not sent either, so sent keeps its single entry.
    EXPECT_EQ(status(SettingField::Explanation), "saving");
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(notifications, 0);
}

TEST_F(SettingsControllerTest, DestroyedWhileAnUpdateIsInFlightIsSafe) {
    controller->setRemindersOn(true);
    controller.reset();
    // The queue still holds the reply, so the update can be ended after its controller is gone.
    // The callback then resumes with nobody left to tell, and no further update follows.
    finishNext(End::Saved);
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(SettingsControllerTest, PermissionAnswers) {
    struct Case {
        const char* name;
        bool permitted;
        bool fails;
        CapturePermission expected;
    };
    const Case cases[] = {
        {"granted", true, false, CapturePermission::Granted},
        {"off", false, false, CapturePermission::Off},
        {"a failing question is unknown", true, true, CapturePermission::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        permitted = c.permitted;
        permissionFails = c.fails;
        controller = make(true);
        awaitTask(controller->refreshPermission());
        EXPECT_EQ(controller->permission(), c.expected);
        // The checking mark has to be taken back on the failing path too.
        EXPECT_FALSE(controller->checkingPermission());
    }
}

TEST_F(SettingsControllerTest, OpeningTheCaptureSettingsAsksAgainEvenWhenOpeningFails) {
    permitted = false;
    // The callback counts the call and then throws every time, so Off shows that the permission
    // was asked for in spite of the failure.
    awaitTask(controller->openCaptureSettings());
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(controller->permission(), CapturePermission::Off);
}

TEST_F(SettingsControllerTest, LoadedShortcutsAreMergedWithTheBuiltIns) {
    loaded = {TarveloShortcut{"capture", "Capture", "K", {"control", "shift"}, "Ctrl+Shift+K"},
              TarveloShortcut{"other", "Other", "O", {"option"}, "Alt+O"}};
    awaitTask(controller->refreshShortcuts());
    QStringList shown;
    for (const TarveloShortcut& s : controller->shortcuts())
        shown << s.action + u' ' + s.display;
    // The loaded capture entry replaces the built-in, "other" is dropped because no built-in has
    // that action, and the missing two are filled in.
    EXPECT_EQ(shown, (QStringList{"capture Ctrl+Shift+K", "review Alt+R", "wordBook Alt+B"}));
    EXPECT_EQ(controller->shortcutLoadError(), std::nullopt);
    EXPECT_FALSE(controller->shortcutsLoading());

    loadFails = true;
    awaitTask(controller->refreshShortcuts());
    // A failed load does not keep the earlier Ctrl+Shift+K; the list goes back to the built-ins,
    // and the error text is set beside it.
    EXPECT_EQ(controller->shortcutFor("capture").display, "Alt+E");
    EXPECT_EQ(controller->shortcutLoadError(), QStringLiteral("Couldn’t load shortcuts."));
}

TEST_F(SettingsControllerTest, ShortcutRules) {
    struct Case {
        const char* name;
        const char* action;
        const char* key;
        QStringList modifiers;
        const char* stored; // what reached the host, "" for nothing
        const char* error;  // the action's error text, "" for none
    };
    const Case cases[] = {
        {"repeated and mixed-case modifiers normalise; its own shortcut is not a conflict",
         "review",
         "r",
         {"Option", "option"},
         "review R option",
         ""},
        {"another action's combination is refused at once",
         "review",
         " e ",
         {"option"},
         "",
         "Already used by Capture."},
        {"no modifier is refused", "capture", "K", {}, "", "Use at least one modifier key."},
        {"unknown modifiers are dropped, the rest ordered",
         "capture",
         "k",
         {"command", "shift", "hyper"},
         "capture K shift,command",
         ""},
    };
    // Each case starts from a new controller and so from the built-in shortcuts: " e " with option
    // normalises to Alt+E, which belongs to Capture. Refused cases leave stored empty, which shows
    // that the check happens before the host is asked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller = make(true);
        stored.clear();
        awaitTask(controller->setShortcut(c.action, c.key, c.modifiers));
        EXPECT_EQ(stored.join(u'|'), QString::fromUtf8(c.stored));
        EXPECT_EQ(controller->shortcutErrorOf(c.action).value_or(QString()),
                  QString::fromUtf8(c.error));
        EXPECT_FALSE(controller->shortcutSaving(c.action));
    }
    EXPECT_EQ(tarvelo::settings::shortcutDisplay("k", {"command", "shift", "hyper"}),
              "Shift+Super+K");
    EXPECT_EQ(tarvelo::settings::shortcutDisplay("e", {"shift", "control", "option", "command"}),
              "Ctrl+Alt+Shift+Super+E");
}

TEST_F(SettingsControllerTest, TheHostsAnswerReplacesTheShortcut) {
    awaitTask(controller->setShortcut("wordBook", "b", {"control", "option"}));
    const TarveloShortcut shown = controller->shortcutFor("wordBook");
    // Built locally, this would read "Ctrl+Alt+B", so the host's entry was taken as it came.
    EXPECT_EQ(shown.display, "by host");
    EXPECT_EQ(shown.modifiers, (QStringList{"control", "option"}));
}

TEST_F(SettingsControllerTest, WithoutAHostSaverAChangeIsKeptLocally) {
    controller = make(false);
    awaitTask(controller->setShortcut("capture", "/", {"control", "option"}));
    const TarveloShortcut shown = controller->shortcutFor("capture");
    // The title is kept from the built-in, while the display text is worked out from the new key
    // and modifiers.
    EXPECT_EQ(shown.title, "Capture");
    EXPECT_EQ(shown.display, "Ctrl+Alt+/");
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(SettingsControllerTest, HostFailuresBecomeTheirMessagesAndKeepTheShortcut) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        const char* message;
    };
    const Case cases[] = {
        {"conflict",
         std::make_exception_ptr(PlatformCallError("shortcut_conflict", "taken by review")),
         "Already used by another shortcut."},
        {"unavailable",
         std::make_exception_ptr(PlatformCallError("hotkey_unavailable", "grab refused")),
         "The system or another app is already using that shortcut."},
        {"missing modifier",
         std::make_exception_ptr(PlatformCallError("missing_modifier", "none given")),
         "Use at least one modifier key."},
        {"another host code", std::make_exception_ptr(PlatformCallError("bad_args", "no key")),
         "Couldn’t save that shortcut."},
        {"not an error type", std::make_exception_ptr(42), "Couldn’t save that shortcut."},
    };
    // One controller serves all cases, so each error has to replace the one before it. The
    // unchanged "Alt+E" shows that a refused key is not taken over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostRefusal = c.failure;
        awaitTask(controller->setShortcut("capture", "Q", {"control"}));
        EXPECT_EQ(controller->shortcutErrorOf("capture"), QString::fromUtf8(c.message));
        EXPECT_EQ(controller->shortcutFor("capture").display, "Alt+E");
    }

    // A desktop that gives apps no global shortcuts refuses every key, for that reason.
    route = ShortcutRoute::Commands;
    // The controller learns the route in this refresh. The same host failure gave the sentence
    // about another app in the cases above, so only the route makes the difference.
    awaitTask(controller->refreshShortcuts());
    ASSERT_EQ(controller->shortcutRoute(), ShortcutRoute::Commands);
    hostRefusal = std::make_exception_ptr(PlatformCallError("hotkey_unavailable", "grab refused"));
    awaitTask(controller->setShortcut("capture", "Q", {"control"}));
    EXPECT_EQ(controller->shortcutErrorOf("capture"),
              QStringLiteral("Your desktop doesn’t let apps set global shortcuts."));
}

// Hour and minute fall back separately, an unusable hour to 20 and an unusable minute to 0. So
// "x:30" opens at 20:30, "23:60" at 23:00 and "25:70" at 20:00; "12" has no minute and gives
// 12:00. "7:5" is accepted and comes back padded as 07:05.
TEST(ReminderPickerStart, OpensAtTheStoredTimeOrItsFallbacks) {
    struct Case {
        const char* stored;
        const char* opens;
    };
    const Case cases[] = {
        {"07:30", "07:30"}, {"7:5", "07:05"},   {"x:30", "20:30"}, {"25:70", "20:00"},
        {"-1:59", "20:59"}, {"23:60", "23:00"}, {"12", "12:00"},   {"", "20:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(tarvelo::settings::reminderTimeText(
                      tarvelo::settings::reminderPickerStart(QString::fromUtf8(c.stored))),
                  QString::fromUtf8(c.opens));
    }
}

} // namespace

#include "settings_controller_test.moc"
