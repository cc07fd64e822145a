#include "capture_native/host/plugin/capture_native_plugin.h"

#include "capture_native/host/plugin/channel_arguments.h"
#include "capture_native/host/plugin/host_notifications.h"
#include "platform/appearance/desktop_appearance.h"
#include "platform/file_dialog/qt_save_dialog.h"
#include "platform/file_reveal/desktop_file_revealer.h"
#include "platform/hot_keys/x11_hot_key_controller.h"
#include "platform/screen_capture/x11_screen_capture_access.h"
#include "platform/settings/app_settings.h"
#include "platform/user_defaults/settings_user_defaults.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace tarvelo::host {
namespace {

const QString kMethodChannel = QStringLiteral("capture_native");
const QString kEventChannel = QStringLiteral("capture_native/snapshots");

void replyBadArgs(const engine::MethodReply& reply, const QString& message) {
    reply.error(QStringLiteral("bad_args"), message);
}

} // namespace

CaptureNativePlugin::CaptureNativePlugin(Services services)
    : _services(std::move(services))
    , _exportFiles(*_services.saveDialog, *_services.fileRevealer)
    , _shortcuts(*_services.defaults, *_services.notifications, *_services.hotKeys,
                 [self = QPointer<CaptureNativePlugin>(this)] {
                     if (self && self->_captureRun)
                         self->_captureRun->triggerCapture();
                 })
    , _lifecycle(_ui, _services.uptimeNanos)
    , _snapshots(std::make_shared<SnapshotStream>()) {}

CaptureNativePlugin::~CaptureNativePlugin() {
    // Calls that arrive from now on find no handler instead of a dead plug-in.
    if (_messenger) {
        _methodChannel->setMethodCallHandler({});
        engine::EventChannel(kEventChannel, *_messenger).setStreamHandler({});
    }
}

void CaptureNativePlugin::registerWith(engine::PluginRegistrar& registrar) {
    _messenger = &registrar.messenger;
    _urlOpener = &registrar.urlOpener;
    _methodChannel = std::make_unique<engine::MethodChannel>(kMethodChannel, registrar.messenger);
    _methodChannel->setMethodCallHandler(
        [this](const engine::MethodCall& call, engine::MethodReply reply) {
            handleMethodCall(call, reply);
        });
    _ui.open(registrar.messenger);
    engine::EventChannel(kEventChannel, registrar.messenger).setStreamHandler(_snapshots);
    _shortcuts.registerStoredShortcuts();

    platform::NotificationCenter& center = *_services.notifications;
    center.observe(kShowOnboardingNotification, this,
                   [this](const platform::Notification&) { relayShowOnboarding(); });
    center.observe(
        kShowSurfaceNotification, this,
        [this](const platform::Notification& notification) { relayShowSurface(notification); });
}

platform::AppearanceMode
CaptureNativePlugin::appearanceForMode(const std::optional<QString>& mode) {
    if (mode == QLatin1String("dark"))
        return platform::AppearanceMode::Dark;
    if (mode == QLatin1String("light"))
        return platform::AppearanceMode::Light;
    return platform::AppearanceMode::System;
}

// Names are compared exactly, case-sensitively; parts not attached yet answer "not
// implemented" rather than a success that did nothing.
void CaptureNativePlugin::handleMethodCall(const engine::MethodCall& call,
                                           const engine::MethodReply& reply) {
    const QString& method = call.method;
    const QVariant& args = call.arguments;
    if (method == QLatin1String("triggerCapture")) {
        if (!_captureRun)
            return reply.notImplemented();
        _captureRun->triggerCapture();
        reply.success();
    } else if (method == QLatin1String("setLearningLanguage")) {
        if (!_captureRun)
            return reply.notImplemented();
        const std::optional<QString> language =
            ChannelArguments(args).string(QStringLiteral("language"));
        if (!language || language->isEmpty())
            return reply.error(QStringLiteral("bad_args"), QStringLiteral("no language"));
        _captureRun->setLearningLanguage(*language);
        reply.success();
    } else if (method == QLatin1String("setAppearanceMode")) {
        setAppearanceMode(args);
        reply.success();
    } else if (method == QLatin1String("hasScreenRecordingPermission")) {
        reply.success(_services.screenCapture->preflight());
    } else if (method == QLatin1String("requestScreenRecordingPermission")) {
        reply.success(_services.screenCapture->request());
    } else if (method == QLatin1String("onboardingComplete")) {
        reply.success(_services.defaults->boolValue(kOnboardingCompleteKey));
    } else if (method == QLatin1String("completeOnboarding")) {
        _services.defaults->setValue(kOnboardingCompleteKey, true);
        reply.success();
    } else if (method == QLatin1String("openScreenRecordingSettings")) {
        openScreenRecordingSettings();
        reply.success();
    } else if (method == QLatin1String("getShortcuts")) {
        reply.success(_shortcuts.shortcutMaps());
    } else if (method == QLatin1String("setShortcut")) {
        _shortcuts.setShortcut(args, reply);
    } else if (method == QLatin1String("hideWindow")) {
        _services.notifications->post(kHideSurfaceNotification);
        reply.success();
    } else if (method == QLatin1String("requestOnboarding")) {
        _services.notifications->post(kRequestOnboardingNotification);
        reply.success();
    } else if (method == QLatin1String("saveCapture")) {
        if (!_saving)
            return reply.notImplemented();
        _saving->saveCapture(args, reply);
    } else if (method == QLatin1String("showOverlay")) {
        if (!_overlay)
            return reply.notImplemented();
        _overlay->showOverlay(args, reply);
    } else if (method == QLatin1String("updateExplanation")) {
        if (!_overlay)
            return reply.notImplemented();
        _overlay->updateExplanation(args, reply);
    } else if (method == QLatin1String("updateContextPreview")) {
        if (!_overlay)
            return reply.notImplemented();
        _overlay->updateContextPreview(args, reply);
    } else if (method == QLatin1String("showNothingFound")) {
        if (!_overlay)
            return reply.notImplemented();
        _overlay->showNothingFound();
        reply.success();
    } else if (method == QLatin1String("saveExportFile")) {
        _exportFiles.save(args, reply);
    } else if (method == QLatin1String("journalEntries")) {
        journalEntries(args, reply);
    } else if (method == QLatin1String("installId")) {
        reply.success(_services.journal->installIDValue());
    } else if (method == QLatin1String("requestNotificationPermission")) {
        requestNotificationPermission(reply);
    } else if (method == QLatin1String("scheduleDailyReminder")) {
        scheduleDailyReminder(args, reply);
    } else if (method == QLatin1String("cancelReminder")) {
        if (!_reminders)
            return reply.notImplemented();
        _reminders->cancelDaily();
        reply.success();
    } else if (method == QLatin1String("showImmediateNotification")) {
        showImmediateNotification(args, reply);
    } else {
        reply.notImplemented();
    }
}

void CaptureNativePlugin::setAppearanceMode(const QVariant& arguments) {
    const platform::AppearanceMode mode =
        appearanceForMode(ChannelArguments(arguments).string(QStringLiteral("mode")));
    // Applied after the reply, on a later turn, like every appearance change from the UI.
    QTimer::singleShot(0, this, [this, mode] { _services.appearance->apply(mode); });
}

void CaptureNativePlugin::openScreenRecordingSettings() {
    const QUrl help(platform::AppSettings::value(platform::Setting::ScreenCaptureHelpUrl));
    if (help.isValid() && !help.isEmpty())
        _urlOpener->openUrl(help);
}

void CaptureNativePlugin::journalEntries(const QVariant& arguments,
                                         const engine::MethodReply& reply) {
    const ChannelArguments args(arguments);
    const qint64 afterSeq = args.integer(QStringLiteral("afterSeq")).value_or(0);
    // One page at a time: a long journal in one answer would hold both main threads while
    // it is encoded and decoded. The reader asks again after the page's last seq.
    const qint64 asked = args.integer(QStringLiteral("limit")).value_or(kJournalPageLimit);
    const qsizetype limit = qsizetype(std::clamp<qint64>(asked, 1, kJournalPageLimit));
    CaptureJournal& journal = *_services.journal;
    // Read on the journal's queue, answered on the main thread: a long journal never holds
    // the host's windows. The journal goes before the plug-in's QObject part, so a read still
    // running at destruction posts to a live object, whose death then drops the answer.
    journal.queue().post([this, &journal, afterSeq, limit, reply] {
        QVariantList entries = journal.entriesAfter(afterSeq, limit);
        QMetaObject::invokeMethod(
            this, [reply, entries = std::move(entries)] { reply.success(entries); },
            Qt::QueuedConnection);
    });
}

void CaptureNativePlugin::requestNotificationPermission(const engine::MethodReply& reply) {
    if (!_reminders)
        return reply.notImplemented();
    QPointer<CaptureNativePlugin> self = this;
    _reminders->requestAuthorization([self, reply](bool granted) {
        if (self)
            reply.success(granted);
    });
}

void CaptureNativePlugin::scheduleDailyReminder(const QVariant& arguments,
                                                const engine::MethodReply& reply) {
    const ChannelArguments args(arguments);
    const std::optional<qint64> hour = args.integer(QStringLiteral("hour"));
    const std::optional<qint64> minute = args.integer(QStringLiteral("minute"));
    const std::optional<QString> title = args.string(QStringLiteral("title"));
    const std::optional<QString> body = args.string(QStringLiteral("body"));
    // A time no clock shows would be accepted and never fire.
    if (!hour || !minute || !title || !body || *hour < 0 || *hour > 23 || *minute < 0 ||
        *minute > 59)
        return replyBadArgs(
            reply, QStringLiteral("scheduleDailyReminder requires hour, minute, title, body"));
    if (!_reminders)
        return reply.notImplemented();
    _reminders->scheduleDaily(int(*hour), int(*minute), *title, *body);
    reply.success();
}

void CaptureNativePlugin::showImmediateNotification(const QVariant& arguments,
                                                    const engine::MethodReply& reply) {
    const ChannelArguments args(arguments);
    const std::optional<QString> title = args.string(QStringLiteral("title"));
    const std::optional<QString> body = args.string(QStringLiteral("body"));
    if (!title || !body)
        return replyBadArgs(reply,
                            QStringLiteral("showImmediateNotification requires title, body"));
    if (!_reminders)
        return reply.notImplemented();
    _reminders->showNow(*title, *body);
    reply.success();
}

void CaptureNativePlugin::relayShowOnboarding() {
    _ui.send(QStringLiteral("showOnboarding"));
}

void CaptureNativePlugin::relayShowSurface(const platform::Notification& notification) {
    const QVariant surface = notification.userInfo.value(QStringLiteral("surface"));
    if (surface.typeId() != QMetaType::QString || surface.toString().isEmpty())
        return;
    _ui.send(QStringLiteral("showSurface"), surface.toString());
}

CaptureNativePlugin::Services desktopPluginServices(platform::UrlOpener& urlOpener) {
    CaptureNativePlugin::Services services;
    services.defaults = std::make_unique<platform::SettingsUserDefaults>();
    services.notifications = &platform::NotificationCenter::defaultCenter();
    services.screenCapture = std::make_unique<platform::X11ScreenCaptureAccess>(*services.defaults);
    services.appearance = std::make_unique<platform::DesktopAppearance>();
    services.saveDialog = std::make_unique<platform::QtSaveDialog>();
    services.fileRevealer = std::make_unique<platform::DesktopFileRevealer>(urlOpener);
    services.hotKeys = std::make_unique<platform::X11HotKeyController>();
    services.journal = std::make_unique<CaptureJournal>();
    return services;
}

} // namespace tarvelo::host
