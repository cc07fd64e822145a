/*
 * Exercises the plug-in through its channel, as the UI module does: a test calls a method by name,
 * then looks at the reply, at what the attached fakes recorded, or at the notifications and UI
 * calls that followed. Each test runs start() before it uses `plugin`, and attaches the fakes it
 * needs afterwards. Where an answer or event travels through the event loop, the test waits for it
 * with waitUntil. Where something must not arrive, drainEvents first gives it the chance to show
 * up.
 */
#include "capture_native/host/plugin/host_notifications.h"
#include "capture_native/host/plugin/tests/plugin_fixture.h"
#include "platform/settings/app_settings.h"
#include "platform/user_defaults/settings_user_defaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

using namespace tarvelo;
using namespace tarvelo::host;
using tarvelo::testing::drainEvents;
using PluginTest = tarvelo::host::testing::PluginFixture;

namespace {

// Records what the plug-in handed to the parts that answer their own methods.
struct Recorder {
    // The fakes of a test write to this one list, so it also shows the order of calls across
    // different parts.
    QStringList calls;
};

// triggerCapture gets no reply object, so the success the UI sees comes from the plug-in itself.
class RecordingCaptureRun : public CaptureRun {
public:
    explicit RecordingCaptureRun(Recorder& r)
        : _r(r) {}
    void triggerCapture() override { _r.calls << QStringLiteral("triggerCapture"); }

private:
    Recorder& _r;
};

// Three of the methods receive the reply and have to answer it, or the UI's call would stay open.
// showNothingFound receives none, and the plug-in answers for it.
class RecordingOverlay : public OverlayMethods {
public:
    explicit RecordingOverlay(Recorder& r)
        : _r(r) {}
    void showOverlay(const QVariant&, const engine::MethodReply& reply) override {
        answer("showOverlay", reply);
    }
    void updateExplanation(const QVariant&, const engine::MethodReply& reply) override {
        answer("updateExplanation", reply);
    }
    void updateContextPreview(const QVariant&, const engine::MethodReply& reply) override {
        answer("updateContextPreview", reply);
    }
    void showNothingFound() override { _r.calls << QStringLiteral("showNothingFound"); }

private:
    void answer(const char* method, const engine::MethodReply& reply) {
        _r.calls << QString::fromLatin1(method);
        // Success without a value; the test sees it as an invalid QVariant.
        reply.success();
    }
    Recorder& _r;
};

class RecordingSaving : public CaptureSaving {
public:
    explicit RecordingSaving(Recorder& r)
        : _r(r) {}
    void saveCapture(const QVariant&, const engine::MethodReply& reply) override {
        _r.calls << QStringLiteral("saveCapture");
        // A value of its own, so the test can tell that the part's answer reached the UI and was
        // not replaced by a plain success.
        reply.success(QVariantMap{{QStringLiteral("seq"), 1}});
    }

private:
    Recorder& _r;
};

// Keeps the permission callback instead of running it, so a test decides when the answer comes and
// can look at the time before it.
class RecordingReminders : public ReminderScheduler {
public:
    explicit RecordingReminders(Recorder& r)
        : _r(r) {}
    void requestAuthorization(std::function<void(bool)> done) override {
        _r.calls << QStringLiteral("requestAuthorization");
        pending = std::move(done);
    }
    void scheduleDaily(int hour, int minute, const QString& title, const QString& body) override {
        // The title and body go in through one arg() call, which fills both places in a single
        // pass; a "%4" inside the title would not be taken for a placeholder. The numbers are not
        // padded, so 9 and 5 give "9:5".
        _r.calls
            << QStringLiteral("scheduleDaily %1:%2 %3 / %4").arg(hour).arg(minute).arg(title, body);
    }
    void cancelDaily() override { _r.calls << QStringLiteral("cancelDaily"); }
    void showNow(const QString& title, const QString& body) override {
        _r.calls << QStringLiteral("showNow %1 / %2").arg(title, body);
    }

    // Empty until requestAuthorization has arrived, which lets a test wait for the request by
    // testing it as a bool.
    std::function<void(bool)> pending;

private:
    Recorder& _r;
};

} // namespace

TEST_F(PluginTest, UnknownNamesAndPartsNotAttachedAnswerNotImplemented) {
    start();
    // Two kinds of name share this list: names the plug-in does not know, among them the empty one
    // and wrongly cased forms of onboardingComplete, and real methods whose part has not been
    // attached. Both must give the same answer, so the UI can treat a missing part like a missing
    // method.
    for (const char* method :
         {"OnboardingComplete", "onboardingcomplete", "explode", "", "triggerCapture",
          "showOverlay", "updateExplanation", "updateContextPreview", "showNothingFound",
          "saveCapture", "requestNotificationPermission", "cancelReminder", "backendBaseUrl"}) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(call(QString::fromLatin1(method), QVariantMap()).isNotImplemented());
    }
    // Arguments are still checked first, and a valid reminder is never answered as done.
    EXPECT_EQ(call(QStringLiteral("showImmediateNotification"),
                   QVariantMap{{QStringLiteral("title"), QStringLiteral("t")}})
                  .error(),
              badArgs(QStringLiteral("showImmediateNotification requires title, body")));
    // The arguments are complete and in range, so they pass the check and the absent scheduler
    // alone decides the answer.
    EXPECT_TRUE(call(QStringLiteral("scheduleDailyReminder"),
                     QVariantMap{{QStringLiteral("hour"), 9},
                                 {QStringLiteral("minute"), 30},
                                 {QStringLiteral("title"), QStringLiteral("t")},
                                 {QStringLiteral("body"), QStringLiteral("b")}})
                    .isNotImplemented());
}

TEST_F(PluginTest, AttachedPartsAnswerTheirOwnMethods) {
    Recorder recorder;
    start();
    plugin->setCaptureRun(std::make_unique<RecordingCaptureRun>(recorder));
    plugin->setOverlay(std::make_unique<RecordingOverlay>(recorder));
    plugin->setCaptureSaving(std::make_unique<RecordingSaving>(recorder));

    // These five succeed without a value, whether the part or the plug-in gives the answer.
    // saveCapture returns a map and is therefore checked separately below.
    for (const char* method : {"triggerCapture", "showOverlay", "updateExplanation",
                               "updateContextPreview", "showNothingFound"}) {
        SCOPED_TRACE(method);
        const engine::MethodResult result = call(QString::fromLatin1(method));
        ASSERT_TRUE(result.isSuccess());
        EXPECT_FALSE(result.value().isValid());
    }
    EXPECT_EQ(call(QStringLiteral("saveCapture")).value().toMap().value(QStringLiteral("seq")), 1);
    // Comparing the whole list shows that each method reached its part exactly once and in the
    // order called.
    EXPECT_EQ(
        recorder.calls,
        (QStringList{QStringLiteral("triggerCapture"), QStringLiteral("showOverlay"),
                     QStringLiteral("updateExplanation"), QStringLiteral("updateContextPreview"),
                     QStringLiteral("showNothingFound"), QStringLiteral("saveCapture")}));
}

namespace {

// A backend the test lets answer.
class HeldBackend : public BackendAddress {
public:
    // Nothing is answered here. The callbacks are kept in a list so that the test can check that
    // one call from the UI leads to exactly one question.
    void whenKnown(std::function<void(const Answer&)> done) override {
        waiting.push_back(std::move(done));
    }
    std::vector<std::function<void(const Answer&)>> waiting;
};

} // namespace

TEST_F(PluginTest, TheBackendsAddressIsAnsweredOnceKnown) {
    start();
    auto backend = std::make_unique<HeldBackend>();
    // The plug-in takes ownership in the next step, so the reference is taken first. It stays
    // valid while the plug-in keeps this backend.
    HeldBackend& held = *backend;
    plugin->setBackend(std::move(backend));
    // The two outcomes: an address, which becomes the call's value, or no address and a problem
    // text, which becomes the message of a backend_unavailable error.
    const BackendAddress::Answer answers[] = {
        {QStringLiteral("http://127.0.0.1:4321"), {}},
        {std::nullopt, QStringLiteral("Tarvelo’s backend couldn’t start: port taken")},
    };
    std::vector<engine::MethodResult> results;
    for (const BackendAddress::Answer& answer : answers) {
        ui->invokeMethod(QStringLiteral("backendBaseUrl"), {}).then([&](engine::MethodResult r) {
            results.push_back(std::move(r));
        });
        ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return held.waiting.size() == 1; }));
        // The question has reached the backend by now. Draining the queue lets a premature reply
        // arrive, so the empty check below means something.
        drainEvents();
        EXPECT_TRUE(results.empty()) << "answered before the backend was known";
        // The list is emptied before the callback runs, so the next round's wait for size 1 counts
        // only its own question. `results` is emptied the same way further down.
        std::exchange(held.waiting, {}).front()(answer);
        ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return results.size() == 1; }));
        const engine::MethodResult result = std::exchange(results, {}).front();
        if (answer.baseUrl) {
            ASSERT_TRUE(result.isSuccess());
            EXPECT_EQ(result.value(), *answer.baseUrl);
        } else {
            ASSERT_TRUE(result.isError());
            EXPECT_EQ(result.error().code, QStringLiteral("backend_unavailable"));
            EXPECT_EQ(result.error().message, answer.problem);
        }
    }
}

TEST_F(PluginTest, OnboardingStartsIncompleteAndStaysCompleteAcrossANewSettingsObject) {
    // Uses the defaults backed by the settings, because the point is what outlives a single
    // defaults object.
    start([](CaptureNativePlugin::Dependencies& services) {
        services.defaults = std::make_unique<platform::SettingsUserDefaults>();
    });
    EXPECT_EQ(call(QStringLiteral("onboardingComplete")).value(), false);
    const engine::MethodResult completed = call(QStringLiteral("completeOnboarding"));
    ASSERT_TRUE(completed.isSuccess());
    EXPECT_FALSE(completed.value().isValid());
    EXPECT_EQ(call(QStringLiteral("onboardingComplete")).value(), true);

    // A separate object reads the flag while the plug-in still runs, which shows that completing
    // wrote it through and did not just keep it in the plug-in's own object.
    EXPECT_TRUE(
        platform::SettingsUserDefaults().boolValue(CaptureNativePlugin::kOnboardingCompleteKey));
    // The first plug-in goes before the second starts, so the flag can only come from the stored
    // settings.
    plugin.reset();
    start([](CaptureNativePlugin::Dependencies& services) {
        services.defaults = std::make_unique<platform::SettingsUserDefaults>();
    });
    EXPECT_EQ(call(QStringLiteral("onboardingComplete")).value(), true);
}

TEST_F(PluginTest, ScreenCapturePermissionIsCheckedWithoutAskingAndGrantedByTheRequest) {
    start();
    EXPECT_EQ(call(QStringLiteral("hasScreenRecordingPermission")).value(), false);
    // The check alone must not count as a request, since a request may put a question in front of
    // the user.
    EXPECT_EQ(screenCapture->requests, 0);
    EXPECT_EQ(call(QStringLiteral("requestScreenRecordingPermission")).value(), true);
    EXPECT_EQ(call(QStringLiteral("hasScreenRecordingPermission")).value(), true);

    // The request above left the permission granted, so it is withdrawn as well; otherwise the
    // last call could succeed on the old grant.
    screenCapture->possible = false;
    screenCapture->granted = false;
    EXPECT_EQ(call(QStringLiteral("requestScreenRecordingPermission")).value(), false);
}

TEST_F(PluginTest, OpeningTheScreenCaptureSettingsOpensTheHelpPage) {
    start();
    const engine::MethodResult result = call(QStringLiteral("openScreenRecordingSettings"));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_FALSE(result.value().isValid());
    // The expected address is read from the setting, so the test holds for whatever page is
    // configured. Comparing the whole list also shows that it was opened once.
    EXPECT_EQ(
        urlOpener.opened,
        QList<QUrl>{QUrl(platform::AppSettings::value(platform::Setting::ScreenCaptureHelpUrl))});
}

TEST_F(PluginTest, AppearanceModeForcesDarkOrLightAndOtherwiseFollowsTheSystem) {
    start();
    struct Case {
        const char* name;
        QVariant arguments;
        platform::AppearanceMode expected;
    };
    // The rows run in order on one plug-in, so each starts from the mode the row before left.
    // "light again" moves the mode away from System; without it, "no arguments" would pass even if
    // the call changed nothing. The names are case-sensitive: "Dark" is not "dark" and falls back
    // to System.
    const Case cases[] = {
        {"dark", QVariantMap{{QStringLiteral("mode"), QStringLiteral("dark")}},
         platform::AppearanceMode::Dark},
        {"Dark in another case", QVariantMap{{QStringLiteral("mode"), QStringLiteral("Dark")}},
         platform::AppearanceMode::System},
        {"light", QVariantMap{{QStringLiteral("mode"), QStringLiteral("light")}},
         platform::AppearanceMode::Light},
        {"system", QVariantMap{{QStringLiteral("mode"), QStringLiteral("system")}},
         platform::AppearanceMode::System},
        {"light again", QVariantMap{{QStringLiteral("mode"), QStringLiteral("light")}},
         platform::AppearanceMode::Light},
        {"no arguments", QVariant(), platform::AppearanceMode::System},
        {"mode not a string", QVariantMap{{QStringLiteral("mode"), true}},
         platform::AppearanceMode::System},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::MethodResult result = call(QStringLiteral("setAppearanceMode"), c.arguments);
        ASSERT_TRUE(result.isSuccess());
        EXPECT_FALSE(result.value().isValid());
        // Lets a change that goes through the event loop land before the mode is read.
        drainEvents();
        EXPECT_EQ(appearance->mode(), c.expected);
    }
}

TEST_F(PluginTest, HideWindowAndRequestOnboardingPostTheirNotificationsEveryTime) {
    start();
    QObject owner;
    QStringList seen;
    for (const QString& name : {kHideSurfaceNotification, kRequestOnboardingNotification})
        notifications.observe(name, &owner, [&](const platform::Notification& n) {
            // A notification that carries user info gets a suffix, so comparing with the bare
            // names below also proves that none carried any.
            seen << n.name + (n.userInfo.isEmpty() ? QString() : QStringLiteral(" with info"));
        });

    // hideWindow is called twice in a row to show that a repeated request is posted again and not
    // merged with the one before.
    for (const char* method : {"hideWindow", "hideWindow", "requestOnboarding"}) {
        const engine::MethodResult result = call(QString::fromLatin1(method));
        ASSERT_TRUE(result.isSuccess());
        EXPECT_FALSE(result.value().isValid());
    }
    EXPECT_EQ(seen, (QStringList{kHideSurfaceNotification, kHideSurfaceNotification,
                                 kRequestOnboardingNotification}));
}

TEST_F(PluginTest, ShowSurfaceAndShowOnboardingReachTheUiOnlyWithANonEmptySurface) {
    start();
    postSurfaceRequest(notifications, QStringLiteral("review"));
    // Four posts that must be dropped: an empty surface, no user info, a number instead of a
    // string, and a different key. They stand between valid posts, which shows that a bad one does
    // not stop the relay.
    notifications.post(kShowSurfaceNotification, {{QStringLiteral("surface"), QString()}});
    notifications.post(kShowSurfaceNotification);
    notifications.post(kShowSurfaceNotification, {{QStringLiteral("surface"), 7}});
    notifications.post(kShowSurfaceNotification,
                       {{QStringLiteral("other"), QStringLiteral("settings")}});
    notifications.post(kShowOnboardingNotification);
    postSurfaceRequest(notifications, QStringLiteral("wordBook"));

    // Waiting for three calls covers the valid posts; the drain after it lets a wrongly relayed
    // fourth arrive and break the comparison.
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return uiCalls.size() >= 3; }));
    drainEvents();
    EXPECT_EQ(uiCalls,
              (QStringList{QStringLiteral("showSurface review"), QStringLiteral("showOnboarding"),
                           QStringLiteral("showSurface wordBook")}));
}

TEST_F(PluginTest, NothingIsRelayedOnceThePluginIsGone) {
    start();
    // Destroying the plug-in must end its observing. Both posts below are of the kind the plug-in
    // relays while it lives, so a leftover observer would show in uiCalls.
    plugin.reset();
    postSurfaceRequest(notifications, QStringLiteral("review"));
    notifications.post(kShowOnboardingNotification);
    drainEvents();
    EXPECT_TRUE(uiCalls.isEmpty());
}

TEST_F(PluginTest, RemindersAreCheckedThenHandedToTheScheduler) {
    Recorder recorder;
    start();
    auto reminders = std::make_unique<RecordingReminders>(recorder);
    // The plug-in owns the scheduler after the move. This pointer is kept to reach the pending
    // callback later and is valid while the plug-in holds the scheduler.
    RecordingReminders* scheduler = reminders.get();
    plugin->setReminders(std::move(reminders));

    const QString message =
        QStringLiteral("scheduleDailyReminder requires hour, minute, title, body");
    const QVariantMap full{{QStringLiteral("hour"), 9},
                           {QStringLiteral("minute"), 5},
                           {QStringLiteral("title"), QStringLiteral("Review time")},
                           {QStringLiteral("body"), QStringLiteral("3 words are due")}};
    // One change to a complete argument map: `key` is set to `value`, or removed when `value` is
    // invalid. An empty key leaves the map as it is.
    struct Case {
        const char* name;
        QString key;
        QVariant value; // invalid: the key is left out
        bool accepted;
    };
    // The pairs 23/24 and 59/60 pin the upper limits and -1 the lower one for the hour. A double
    // passes if it is whole, so 9.0 is accepted and 2.5 is not. Text is not converted, so "5" is
    // refused as a minute.
    const Case cases[] = {
        {"all four", {}, {}, true},
        {"hour missing", QStringLiteral("hour"), {}, false},
        {"hour 2.5", QStringLiteral("hour"), 2.5, false},
        {"hour 9.0", QStringLiteral("hour"), 9.0, true},
        {"hour 24", QStringLiteral("hour"), 24, false},
        {"hour -1", QStringLiteral("hour"), -1, false},
        {"hour 23", QStringLiteral("hour"), 23, true},
        {"minute 60", QStringLiteral("minute"), 60, false},
        {"minute 59", QStringLiteral("minute"), 59, true},
        {"minute as text", QStringLiteral("minute"), QStringLiteral("5"), false},
        {"body missing", QStringLiteral("body"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so that one row's change does not carry over to the next.
        QVariantMap args = full;
        if (!c.key.isEmpty()) {
            if (c.value.isValid())
                args.insert(c.key, c.value);
            else
                args.remove(c.key);
        }
        recorder.calls.clear();
        const engine::MethodResult result = call(QStringLiteral("scheduleDailyReminder"), args);
        if (c.accepted) {
            ASSERT_TRUE(result.isSuccess());
            // Only the number of calls matters here; the values handed over are compared after the
            // loop.
            EXPECT_EQ(recorder.calls.size(), 1);
        } else {
            EXPECT_EQ(result.error(), badArgs(message));
            EXPECT_TRUE(recorder.calls.isEmpty());
        }
    }
    recorder.calls.clear();
    EXPECT_TRUE(call(QStringLiteral("scheduleDailyReminder"), full).isSuccess());
    EXPECT_TRUE(call(QStringLiteral("cancelReminder")).isSuccess());
    EXPECT_TRUE(call(QStringLiteral("showImmediateNotification"),
                     QVariantMap{{QStringLiteral("title"), QStringLiteral("Reminders on")},
                                 {QStringLiteral("body"), QStringLiteral("Daily at 09:05")}})
                    .isSuccess());
    EXPECT_EQ(recorder.calls,
              (QStringList{QStringLiteral("scheduleDaily 9:5 Review time / 3 words are due"),
                           QStringLiteral("cancelDaily"),
                           QStringLiteral("showNow Reminders on / Daily at 09:05")}));

    // The permission is answered when the scheduler hears back, not before.
    std::optional<engine::MethodResult> permission;
    // Invoked directly because `call` returns a finished result, and this one cannot finish until
    // the test runs the pending callback.
    ui->invokeMethod(QStringLiteral("requestNotificationPermission"))
        .then([&](engine::MethodResult r) { permission = r; });
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return bool(scheduler->pending); }));
    drainEvents();
    EXPECT_FALSE(permission);
    // Stands for the user's consent; the value given here must come back as the call's result.
    scheduler->pending(true);
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return permission.has_value(); }));
    EXPECT_EQ(permission->value(), true);
}

TEST_F(PluginTest, SnapshotsReachTheUiOnlyWhileItListens) {
    start();
    engine::EventChannel channel(QStringLiteral("capture_native/snapshots"), *moduleEnd);
    QVariantList events;
    // Nobody has listened yet, so send must report false rather than keep the snapshot for later.
    EXPECT_FALSE(plugin->snapshots().send({{QStringLiteral("lines"), QVariantList()}}));

    std::unique_ptr<engine::EventSubscription> subscription =
        channel.listen(QStringLiteral("ignored"));
    QObject::connect(subscription.get(), &engine::EventSubscription::event,
                     [&](const QVariant& event) { events << event; });
    // The listen request has to travel to the host first; a snapshot sent before it arrives would
    // be dropped.
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return plugin->snapshots().hasListener(); }));
    EXPECT_TRUE(plugin->snapshots().send({{QStringLiteral("screenName"), QStringLiteral("one")}}));
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events[0].toMap().value(QStringLiteral("screenName")), QStringLiteral("one"));

    subscription->cancel();
    // Cancelling also takes effect on the host only when its message arrives, so the last send
    // waits for that and must then report false.
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return !plugin->snapshots().hasListener(); }));
    EXPECT_FALSE(plugin->snapshots().send({{QStringLiteral("screenName"), QStringLiteral("two")}}));
}
