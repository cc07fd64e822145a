#pragma once

#include "capture_native/host/capture/journal/capture_journal.h"
#include "capture_native/host/plugin/backend_address.h"
#include "capture_native/host/plugin/capture_lifecycle.h"
#include "capture_native/host/plugin/capture_run.h"
#include "capture_native/host/plugin/capture_saving.h"
#include "capture_native/host/plugin/export_file_saver.h"
#include "capture_native/host/plugin/global_shortcuts.h"
#include "capture_native/host/plugin/overlay_methods.h"
#include "capture_native/host/plugin/reminder_scheduler.h"
#include "capture_native/host/plugin/snapshot_stream.h"
#include "capture_native/host/plugin/ui_calls.h"
#include "capture_native/protocol/appearance_mode.h"
#include "capture_native/protocol/channel_names.h"
#include "capture_native/protocol/shortcut_route.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"
#include "platform/appearance/appearance.h"
#include "platform/file_dialog/save_dialog.h"
#include "platform/file_reveal/file_revealer.h"
#include "platform/hot_keys/hot_key_controller.h"
#include "platform/notification_center/notification_center.h"
#include "platform/screen_capture/screen_capture_access.h"
#include "platform/url_opener/url_opener.h"
#include "platform/user_defaults/user_defaults.h"

#include <QObject>
#include <memory>
#include <optional>

namespace tarvelo::host {

// The host end of the method channel "capture_native" and the event channel
// "capture_native/snapshots". Created once at start-up and registered first; lives as long
// as the process. Every call is answered exactly once, on the main thread: a value, nil, an
// error with a code and a message (no details), or "not implemented" for names it does not
// know and for methods whose part is not attached. Main thread only.
class CaptureNativePlugin : public QObject, public engine::HostPlugin {
    Q_OBJECT
public:
    // The OS services the plug-in uses; it owns them. `notifications` is shared and must
    // outlive the plug-in.
    struct Dependencies {
        std::unique_ptr<platform::UserDefaults> defaults;
        platform::NotificationCenter* notifications = nullptr;
        std::unique_ptr<platform::ScreenCaptureAccess> screenCapture;
        std::unique_ptr<platform::Appearance> appearance;
        std::unique_ptr<platform::SaveDialog> saveDialog;
        std::unique_ptr<platform::FileRevealer> fileRevealer;
        std::unique_ptr<platform::HotKeyController> hotKeys;
        // How `hotKeys` reach this session, as "shortcutRoute" answers it.
        capture_native::protocol::ShortcutRoute shortcutRoute =
            capture_native::protocol::ShortcutRoute::X11Keys;
        std::unique_ptr<CaptureJournal> journal;
        // Times a capture's life; empty means the system's uptime clock.
        CaptureLifecycle::UptimeClock uptimeNanos;
    };

    // The user default that holds a finished first run: "onboardingComplete" answers it,
    // "completeOnboarding" sets it, the delegate reads it at start-up.
    static inline const QString kOnboardingCompleteKey =
        QStringLiteral("tarvelo.onboardingComplete");

    explicit CaptureNativePlugin(Dependencies dependencies);
    ~CaptureNativePlugin() override;

    // The most entries one "journalEntries" answer holds (more only where several share
    // the last one's seq).
    static constexpr qint64 kJournalPageLimit = 500;

    QString name() const override { return capture_native::protocol::kMethodChannel; }
    // Opens both channels, registers the stored global shortcuts (a refused one is logged
    // and left inactive) and observes tarvelo.showOnboarding and tarvelo.showSurface, which
    // it relays to the UI module as "showOnboarding" and "showSurface".
    void registerWith(engine::PluginRegistrar& registrar) override;

    // The parts that answer their own methods. Each is optional: while one is absent, its
    // methods answer "not implemented". The capture shortcut runs the capture run's
    // triggerCapture, and does nothing without one. Attach on the main thread.
    void setCaptureRun(std::unique_ptr<CaptureRun> run) { _captureRun = std::move(run); }
    // Readies the capture run's recognition in the background; returns at once.
    void warmUpCapture() {
        if (_captureRun)
            _captureRun->warmUp();
    }
    // Captures at the pointer, as the capture shortcut does (nothing without a capture run).
    void triggerCapture() {
        if (_captureRun)
            _captureRun->triggerCapture();
    }
    void setOverlay(std::unique_ptr<OverlayMethods> overlay) { _overlay = std::move(overlay); }
    void setCaptureSaving(std::unique_ptr<CaptureSaving> saving) { _saving = std::move(saving); }
    void setReminders(std::unique_ptr<ReminderScheduler> reminders) {
        _reminders = std::move(reminders);
    }
    // Only where the host runs the backend itself ("backendBaseUrl").
    void setBackend(std::unique_ptr<BackendAddress> backend) { _backend = std::move(backend); }

    // Host → UI calls; open once registered.
    const UiCalls& uiCalls() const { return _ui; }
    // The snapshot stream's listener, for the capture run.
    const SnapshotStream& snapshots() const { return *_snapshots; }
    platform::ScreenCaptureAccess& screenCapture() { return *_deps.screenCapture; }
    // The application's appearance, which "setAppearanceMode" sets; the overlay follows it.
    platform::Appearance& appearance() { return *_deps.appearance; }
    // Where the onboarding flag and the shortcuts live.
    platform::UserDefaults& defaults() { return *_deps.defaults; }
    // Enter its queue for every read and append.
    CaptureJournal& journal() { return *_deps.journal; }
    // The newest capture's lifecycle reports, shared by the capture run, the overlay and
    // the save.
    CaptureLifecycle& lifecycle() { return _lifecycle; }

    // The platform's appearance for a mode the UI module sent.
    static platform::AppearanceMode appearanceFor(capture_native::protocol::AppearanceMode mode);

private:
    void handleMethodCall(const engine::MethodCall& call, const engine::MethodReply& reply);
    void setAppearanceMode(const QVariant& arguments);
    void openScreenRecordingSettings();
    void requestNotificationPermission(const engine::MethodReply& reply);
    void scheduleDailyReminder(const QVariant& arguments, const engine::MethodReply& reply);
    void showImmediateNotification(const QVariant& arguments, const engine::MethodReply& reply);
    void journalEntries(const QVariant& arguments, const engine::MethodReply& reply);
    void backendBaseUrl(const engine::MethodReply& reply);
    void relayShowOnboarding();
    void relayShowSurface(const platform::Notification& notification);

    Dependencies _deps;
    ExportFileSaver _exportFiles;
    GlobalShortcuts _shortcuts;
    UiCalls _ui;
    // Before the parts that report to it, so it outlives them.
    CaptureLifecycle _lifecycle;
    std::unique_ptr<CaptureRun> _captureRun;
    std::unique_ptr<OverlayMethods> _overlay;
    std::unique_ptr<CaptureSaving> _saving;
    std::unique_ptr<ReminderScheduler> _reminders;
    std::unique_ptr<BackendAddress> _backend;
    std::shared_ptr<SnapshotStream> _snapshots;
    std::unique_ptr<engine::MethodChannel> _methodChannel;
    engine::BinaryMessenger* _messenger = nullptr;
    platform::UrlOpener* _urlOpener = nullptr;
};

// The services of a desktop session: user defaults over QSettings, the X11 screen-capture
// check, the desktop portal's appearance, a Qt save dialog, the file manager's reveal, hot
// keys over xcb (the GlobalShortcuts portal in a Wayland session, or none where the desktop
// lacks it) and the journal in the host's data folder.
CaptureNativePlugin::Dependencies desktopPluginServices();

} // namespace tarvelo::host
