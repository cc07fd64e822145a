#pragma once

#include "host_app/status/status_menu_controller.h"
#include "host_app/update/update_checker.h"
#include "platform/status_tray/status_tray.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace tarvelo::host {
class CaptureNativePlugin;
}

namespace tarvelo::platform {
class Appearance;
class NotificationCenter;
class ScreenCaptureAccess;
class UrlOpener;
class UserDefaults;
} // namespace tarvelo::platform

namespace tarvelo::host_app {

class MainWindow;
class UpdateResultPresenter;

// The host application's delegate: puts the app in the tray, presents the main window on
// the first run, follows the host's surface and onboarding notifications, and runs the
// actions of the tray's drop-down and of the window (settings, onboarding, update check,
// quit). With onboarding complete and a tray on the desktop no window opens at launch;
// where the desktop has no tray the window opens and carries the drop-down's actions in its
// menu, and closing it minimises it rather than hiding it, so every action stays reachable. Lives
// as long as the process. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Shared with the plug-in; each must outlive the delegate.
        platform::NotificationCenter* center = nullptr;
        platform::UserDefaults* defaults = nullptr;
        platform::ScreenCaptureAccess* screenCapture = nullptr;
        platform::Appearance* appearance = nullptr;
        std::function<void(const QUrl&)> openUrl;
        std::unique_ptr<platform::StatusTray> tray;
        std::unique_ptr<UpdateChecker> updates;
        // Ends the app's event loop; QCoreApplication::quit when empty.
        std::function<void()> terminate;
    };

    explicit AppDelegate(Dependencies dependencies, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The main window, once it exists; it must outlive the delegate.
    void setMainWindow(MainWindow* window);

    // The launch sequence: tray icon and its rows, the notification observers, the first
    // run's window (looked for at once, then 40 more times 0.05 s apart), the window's
    // Ctrl+, and Ctrl+Q, and the first automatic update check.
    void applicationDidFinishLaunching();
    // A later launch asked for the window: it comes to the front at the size it has.
    void reopenMainWindow();

    // Actions of the tray icon, the drop-down rows and the window.
    void toggleStatusMenu();
    void openSettingsShortcut();
    void checkForUpdates();
    void showOnboarding();
    void quit();

    void postSurfaceRequest(const QString& surface);
    // The window at the first-run size, centred, in front; nothing without a window.
    void presentMainWindow();

    StatusMenuController& statusMenu() { return _statusMenu; }

private:
    void installStatusItem();
    void rebuildStatusRows();
    void awaitOnboardingWindow(int attempt);
    void handleShowSurface();
    void handleHideSurface();
    void handleRequestOnboarding();
    void bindWindowActions();
    QIcon trayIcon() const;

    Dependencies _deps;
    QPointer<MainWindow> _window;
    StatusMenuController _statusMenu;
    std::unique_ptr<UpdateResultPresenter> _updatePresenter;
    QTimer _automaticUpdates;
    bool _launched = false;
    bool _windowActionsBound = false;
};

// The app's own icon (the one the desktop entry names), drawn from its SVG.
QIcon tarveloAppIcon();

// The delegate's dependencies on the desktop: the plug-in's user defaults, screen-capture
// check and appearance, the system tray, and the update check of the update_feed_url
// setting against this build's version. `plugin` and `urlOpener` must outlive them.
AppDelegate::Dependencies desktopDelegateDependencies(host::CaptureNativePlugin& plugin,
                                                      platform::UrlOpener& urlOpener);

} // namespace tarvelo::host_app
