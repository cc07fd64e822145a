/*
 * Answers the UI module's calls on the host side and relays host events back to it. registerWith()
 * has to run first: it sets the method handler, opens the way back to the UI, attaches the
 * snapshot stream, registers the stored shortcuts and starts observing notifications. A call is
 * then matched by name and answered at once, handed on together with its reply, or answered later
 * from a callback. Late callbacks check that the plug-in still exists, and the destructor removes
 * the handlers that hold a plain pointer to it.
 */
#include "capture_native/host/plugin/capture_native_plugin.h"

#include "capture_native/host/plugin/call_arguments.h"
#include "capture_native/host/plugin/host_notifications.h"
#include "capture_native/protocol/channel_names.h"
#include "capture_native/protocol/error_codes.h"
#include "capture_native/protocol/journal_page_request.h"
#include "capture_native/protocol/learning_language_request.h"
#include "capture_native/protocol/reminder_requests.h"
#include "platform/appearance/desktop_appearance.h"
#include "platform/file_dialog/qt_save_dialog.h"
#include "platform/file_reveal/desktop_file_revealer.h"
#include "platform/hot_keys/portal_hot_key_controller.h"
#include "platform/hot_keys/x11_hot_key_controller.h"
#include "platform/screencast/desktop_capture_road.h"
#include "platform/settings/app_settings.h"
#include "platform/user_defaults/settings_user_defaults.h"
#include "platform/wayland_portal/wayland_session.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace tarvelo::host {

namespace protocol = capture_native::protocol;

// The helpers are built from objects held in _deps, so _deps has to be declared before them in the
// class, and the save dialog, file revealer, defaults, notifications and hot keys must not be
// null.
CaptureNativePlugin::CaptureNativePlugin(Dependencies dependencies)
    : _deps(std::move(dependencies))
    , _exportFiles(*_deps.saveDialog, *_deps.fileRevealer)
    , _shortcuts(*_deps.defaults, *_deps.notifications, *_deps.hotKeys,
                 [self = QPointer<CaptureNativePlugin>(this)] {
                     // A shortcut that fires after the plug-in is gone finds a null pointer and
                     // does nothing.
                     if (self)
                         self->triggerCapture();
                 })
    , _lifecycle(_ui, _deps.uptimeNanos)
    , _snapshots(std::make_shared<SnapshotStream>()) {}

CaptureNativePlugin::~CaptureNativePlugin() {
    // Calls that arrive from now on find no handler instead of a dead plug-in.
    if (_messenger) {
        // The method channel is created in the same call that sets _messenger, so it exists here.
        // For the snapshots a temporary channel is enough: the same name on the same messenger
        // reaches the handler set in registerWith().
        _methodChannel->setMethodCallHandler({});
        engine::EventChannel(protocol::kSnapshotChannel, *_messenger).setStreamHandler({});
    }
}

void CaptureNativePlugin::registerWith(engine::PluginRegistrar& registrar) {
    // Both addresses are kept, so the messenger and the URL opener have to outlive the plug-in,
    // whose destructor still uses the messenger.
    _messenger = &registrar.messenger;
    _urlOpener = &registrar.urlOpener;
    _methodChannel =
        std::make_unique<engine::MethodChannel>(protocol::kMethodChannel, registrar.messenger);
    // Holds a plain `this`, which is why the destructor has to clear it.
    _methodChannel->setMethodCallHandler(
        [this](const engine::MethodCall& call, engine::MethodReply reply) {
            handleMethodCall(call, reply);
        });
    // Opened before the observers below are added, because their relays send through it.
    _ui.open(registrar.messenger);
    engine::EventChannel(protocol::kSnapshotChannel, registrar.messenger)
        .setStreamHandler(_snapshots);
    _shortcuts.registerStoredShortcuts();

    platform::NotificationCenter& center = *_deps.notifications;
    center.observe(kShowOnboardingNotification, this,
                   [this](const platform::Notification&) { relayShowOnboarding(); });
    center.observe(
        kShowSurfaceNotification, this,
        [this](const platform::Notification& notification) { relayShowSurface(notification); });
}

platform::AppearanceMode CaptureNativePlugin::appearanceFor(protocol::AppearanceMode mode) {
    // There is no default label, so compilers can warn when a new mode is added. System and values
    // outside the enum reach the last return.
    switch (mode) {
    case protocol::AppearanceMode::Dark:
        return platform::AppearanceMode::Dark;
    case protocol::AppearanceMode::Light:
        return platform::AppearanceMode::Light;
    case protocol::AppearanceMode::System:
        break;
    }
    return platform::AppearanceMode::System;
}

// Names are compared exactly, case-sensitively; parts not attached yet answer "not
// implemented" rather than a success that did nothing.
void CaptureNativePlugin::handleMethodCall(const engine::MethodCall& call,
                                           const engine::MethodReply& reply) {
    const QString& method = call.method;
    const QVariant& args = call.arguments;
    if (method == protocol::host_method::kTriggerCapture) {
        // The capture run may be missing, and the saving, overlay and reminder parts are checked
        // in the same way. The UI then gets "not implemented" and can tell this from a failure.
        if (!_captureRun)
            return reply.notImplemented();
        _captureRun->triggerCapture();
        reply.success();
    } else if (method == protocol::host_method::kSetLearningLanguage) {
        if (!_captureRun)
            return reply.notImplemented();
        // On unreadable arguments the helper has already replied, so this branch has to leave
        // without a second reply.
        const auto request = readCallArguments<protocol::LearningLanguageRequest>(args, reply);
        if (!request)
            return;
        _captureRun->setLearningLanguage(request->language);
        reply.success();
    } else if (method == protocol::host_method::kSetAppearanceMode) {
        setAppearanceMode(args);
        reply.success();
    } else if (method == protocol::host_method::kHasScreenRecordingPermission) {
        reply.success(_deps.screenCapture->preflight());
    } else if (method == protocol::host_method::kRequestScreenRecordingPermission) {
        reply.success(_deps.screenCapture->request());
    } else if (method == protocol::host_method::kOnboardingComplete) {
        // Reads the key that the next branch writes. The flag lives in the defaults, not in this
        // object.
        reply.success(_deps.defaults->boolValue(kOnboardingCompleteKey));
    } else if (method == protocol::host_method::kCompleteOnboarding) {
        _deps.defaults->setValue(kOnboardingCompleteKey, true);
        reply.success();
    } else if (method == protocol::host_method::kOpenScreenRecordingSettings) {
        openScreenRecordingSettings();
        reply.success();
    } else if (method == protocol::host_method::kGetShortcuts) {
        reply.success(_shortcuts.shortcutMaps());
    } else if (method == protocol::host_method::kSetShortcut) {
        // Whoever is given `reply` answers it, now or later, so this branch must not reply as
        // well. The same holds for the saving, overlay, export and reminder branches that pass it
        // on.
        _shortcuts.setShortcut(args, reply);
    } else if (method == protocol::host_method::kShortcutRoute) {
        reply.success(protocol::shortcutRouteName(_deps.shortcutRoute));
    } else if (method == protocol::host_method::kHideWindow) {
        // Success means that the notification was posted; hiding the window is up to its
        // observers.
        _deps.notifications->post(kHideSurfaceNotification);
        reply.success();
    } else if (method == protocol::host_method::kRequestOnboarding) {
        _deps.notifications->post(kRequestOnboardingNotification);
        reply.success();
    } else if (method == protocol::host_method::kSaveCapture) {
        if (!_saving)
            return reply.notImplemented();
        _saving->saveCapture(args, reply);
    } else if (method == protocol::host_method::kShowOverlay) {
        if (!_overlay)
            return reply.notImplemented();
        _overlay->showOverlay(args, reply);
    } else if (method == protocol::host_method::kUpdateExplanation) {
        if (!_overlay)
            return reply.notImplemented();
        _overlay->updateExplanation(args, reply);
    } else if (method == protocol::host_method::kUpdateContextPreview) {
        if (!_overlay)
            return reply.notImplemented();
        _overlay->updateContextPreview(args, reply);
    } else if (method == protocol::host_method::kShowNothingFound) {
        if (!_overlay)
            return reply.notImplemented();
        // Takes neither arguments nor the reply, so the answer is given here, unlike for the other
        // overlay calls.
        _overlay->showNothingFound();
        reply.success();
    } else if (method == protocol::host_method::kSaveExportFile) {
        _exportFiles.save(args, reply);
    } else if (method == protocol::host_method::kJournalEntries) {
        journalEntries(args, reply);
    } else if (method == protocol::host_method::kInstallId) {
        reply.success(_deps.journal->installIDValue());
    } else if (method == protocol::host_method::kBackendBaseUrl) {
        backendBaseUrl(reply);
    } else if (method == protocol::host_method::kRequestNotificationPermission) {
        requestNotificationPermission(reply);
    } else if (method == protocol::host_method::kScheduleDailyReminder) {
        scheduleDailyReminder(args, reply);
    } else if (method == protocol::host_method::kCancelReminder) {
        if (!_reminders)
            return reply.notImplemented();
        _reminders->cancelDaily();
        reply.success();
    } else if (method == protocol::host_method::kShowImmediateNotification) {
        showImmediateNotification(args, reply);
    } else {
        // Reached for names that match no branch, including ones that differ in case alone.
        reply.notImplemented();
    }
}

void CaptureNativePlugin::setAppearanceMode(const QVariant& arguments) {
    // The arguments are read now, so the delayed step carries just the mode. With `this` as its
    // context, the timer is dropped if the plug-in is destroyed first.
    const platform::AppearanceMode mode =
        appearanceFor(protocol::AppearanceModeRequest::fromArguments(arguments).mode);
    // Applied after the reply, on a later turn, like every appearance change from the UI.
    QTimer::singleShot(0, this, [this, mode] { _deps.appearance->apply(mode); });
}

void CaptureNativePlugin::openScreenRecordingSettings() {
    const QUrl help(platform::AppSettings::value(platform::Setting::ScreenCaptureHelpUrl));
    // An empty or malformed address opens nothing, and the caller still replies with success. The
    // opener is set in registerWith().
    if (help.isValid() && !help.isEmpty())
        _urlOpener->openUrl(help);
}

void CaptureNativePlugin::journalEntries(const QVariant& arguments,
                                         const engine::MethodReply& reply) {
    const protocol::JournalPageRequest request =
        protocol::JournalPageRequest::fromArguments(arguments);
    const qint64 afterSeq = request.afterSeq;
    // One page at a time: a long journal in one answer would hold both main threads while
    // it is encoded and decoded. The reader asks again after the page's last seq.
    const qint64 asked = request.limit.value_or(kJournalPageLimit);
    // A missing limit gives a full page, 0 or -5 gives 1, and anything larger than a page is cut
    // to a page. At least one entry is asked for, so a reader that continues from the last seq can
    // move forward.
    const qsizetype limit = qsizetype(std::clamp<qint64>(asked, 1, kJournalPageLimit));
    CaptureJournal& journal = *_deps.journal;
    // Read on the journal's queue, answered on the main thread: a long journal never holds
    // the host's windows. The journal goes before the plug-in's QObject part, so a read still
    // running at destruction posts to a live object, whose death then drops the answer.
    journal.queue().post([this, &journal, afterSeq, limit, reply] {
        // Runs off the main thread, so it works with the captured values alone; `this` serves just
        // as the receiver of the posted answer.
        QVariantList entries = journal.entriesAfter(afterSeq, limit);
        // Queued, so the reply runs in a later turn of the plug-in's own thread. The list is moved
        // into the inner function instead of being copied.
        QMetaObject::invokeMethod(
            this, [reply, entries = std::move(entries)] { reply.success(entries); },
            Qt::QueuedConnection);
    });
}

void CaptureNativePlugin::backendBaseUrl(const engine::MethodReply& reply) {
    if (!_backend)
        return reply.notImplemented();
    // The callback may run at once or long after this call, when the plug-in may be gone; the
    // answer is then dropped.
    QPointer<CaptureNativePlugin> self = this;
    _backend->whenKnown([self, reply](const BackendAddress::Answer& answer) {
        if (!self)
            return;
        // A base URL decides the case: with one the UI gets success, without one an error whose
        // message is the text in `problem`.
        if (answer.baseUrl)
            reply.success(*answer.baseUrl);
        else
            reply.error(protocol::error_code::kBackendUnavailable, answer.problem);
    });
}

void CaptureNativePlugin::requestNotificationPermission(const engine::MethodReply& reply) {
    if (!_reminders)
        return reply.notImplemented();
    QPointer<CaptureNativePlugin> self = this;
    // A refusal is a normal answer: the UI gets success with the value false, not an error.
    _reminders->requestAuthorization([self, reply](bool granted) {
        if (self)
            reply.success(granted);
    });
}

void CaptureNativePlugin::scheduleDailyReminder(const QVariant& arguments,
                                                const engine::MethodReply& reply) {
    // Arguments are read before the reminder part is checked, so unreadable ones give "bad_args"
    // even when reminders are missing. For the learning language the order is the other way round.
    const auto request = readCallArguments<protocol::DailyReminderRequest>(arguments, reply);
    if (!request)
        return;
    if (!_reminders)
        return reply.notImplemented();
    _reminders->scheduleDaily(request->hour, request->minute, request->title, request->body);
    // Says that the reminder was handed over; scheduleDaily() reports nothing back here.
    reply.success();
}

void CaptureNativePlugin::showImmediateNotification(const QVariant& arguments,
                                                    const engine::MethodReply& reply) {
    // Same order as for the daily reminder: the arguments first, then the part that shows the
    // notification.
    const auto request =
        readCallArguments<protocol::ImmediateNotificationRequest>(arguments, reply);
    if (!request)
        return;
    if (!_reminders)
        return reply.notImplemented();
    _reminders->showNow(request->title, request->body);
    reply.success();
}

void CaptureNativePlugin::relayShowOnboarding() {
    _ui.send(protocol::ui_method::kShowOnboarding);
}

void CaptureNativePlugin::relayShowSurface(const platform::Notification& notification) {
    // A missing key gives an invalid variant, which fails the type check. The type is tested
    // before toString() because that would turn a number such as 3 into "3" and let it through.
    const QVariant surface = notification.userInfo.value(QStringLiteral("surface"));
    if (surface.typeId() != QMetaType::QString || surface.toString().isEmpty())
        return;
    _ui.send(protocol::ui_method::kShowSurface, surface.toString());
}

CaptureNativePlugin::Dependencies desktopPluginServices() {
    CaptureNativePlugin::Dependencies dependencies;
    // Created first, because the screen capture access below is built from it.
    dependencies.defaults = std::make_unique<platform::SettingsUserDefaults>();
    // The process-wide centre is pointed to, not owned, so it is shared with other parts of the
    // host.
    dependencies.notifications = &platform::NotificationCenter::defaultCenter();
    dependencies.screenCapture = platform::desktopScreenCaptureAccess(*dependencies.defaults);
    dependencies.appearance = std::make_unique<platform::DesktopAppearance>();
    dependencies.saveDialog = std::make_unique<platform::QtSaveDialog>();
    dependencies.fileRevealer = std::make_unique<platform::DesktopFileRevealer>();
    // XWayland's key grabs would fire only while an X11 window has the focus.
    if (platform::waylandSession()) {
        auto portal = std::make_unique<platform::PortalHotKeyController>();
        // Asked before the controller is moved away, since `portal` is null afterwards. Without a
        // portal the route is Commands, but the controller is still installed, so the plug-in has
        // a hot key object to use.
        dependencies.shortcutRoute = portal->available() ? protocol::ShortcutRoute::Portal
                                                         : protocol::ShortcutRoute::Commands;
        dependencies.hotKeys = std::move(portal);
    } else {
        // The route is left at the value that Dependencies starts with.
        dependencies.hotKeys = std::make_unique<platform::X11HotKeyController>();
    }
    dependencies.journal = std::make_unique<CaptureJournal>();
    return dependencies;
}

} // namespace tarvelo::host
