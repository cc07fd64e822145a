/*
 * Connects the tray icon, its drop-down menu, the main window and the update checks. Menu rows
 * that open a surface only post a request to the notification centre; separate show, hide and
 * onboarding notifications come back in and move the window. Launch installs the tray item first,
 * then observes, then settles whether the window is presented. The window may be set before or
 * after launch, so it is checked before use and its actions are bound from whichever step comes
 * second.
 */
#include "host_app/app_delegate.h"

#include "capture_native/host/plugin/capture_native_plugin.h"
#include "capture_native/host/plugin/host_notifications.h"
#include "capture_native/host/plugin/shortcut_preferences.h"
#include "host_app/main_window.h"
#include "host_app/status/status_icon.h"
#include "host_app/update/update_checker.h"
#include "host_app/update/update_result_presenter.h"
#include "platform/appearance/appearance.h"
#include "platform/notification_center/notification_center.h"
#include "platform/screen_capture/screen_capture_access.h"
#include "platform/settings/app_settings.h"
#include "platform/status_tray/system_tray.h"
#include "platform/url_opener/url_opener.h"
#include "platform/user_defaults/user_defaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QMenuBar>
#include <QPixmap>

namespace tarvelo::host_app {
namespace {

// The first look for the window is immediate, then up to 40 more follow 50 ms apart, so the wait
// ends after about 2 seconds.
constexpr int kOnboardingWindowRetries = 40;
constexpr int kOnboardingWindowRetryMs = 50;
// One hour. This is how often the checker is asked; whether a check is due is left to
// checkAutomaticallyIfDue.
constexpr int kAutomaticUpdateTickMs = 60 * 60 * 1000;

QString shortcutDisplay(const platform::UserDefaults& defaults,
                        host::TarveloShortcutAction action) {
    return host::TarveloShortcutPreferences::loadShortcut(defaults, action).display;
}

} // namespace

QIcon tarveloAppIcon() {
    return QIcon(QStringLiteral(":/tarvelo/org.tarvelo.Tarvelo.svg"));
}

// The delegate borrows the plug-in's defaults, screen capture and appearance by pointer, and
// openUrl holds `urlOpener` by reference, so both arguments must outlive the delegate. `terminate`
// is not set here, which makes quit() exit the application itself.
AppDelegate::Dependencies desktopDelegateDependencies(host::CaptureNativePlugin& plugin,
                                                      platform::UrlOpener& urlOpener) {
    AppDelegate::Dependencies dependencies;
    dependencies.center = &platform::NotificationCenter::defaultCenter();
    dependencies.defaults = &plugin.defaults();
    dependencies.screenCapture = &plugin.screenCapture();
    dependencies.appearance = &plugin.appearance();
    dependencies.openUrl = [&urlOpener](const QUrl& url) { urlOpener.openUrl(url); };
    dependencies.tray = std::make_unique<platform::SystemTray>();
    // The feed address and the clock are passed as functions, so they are read when the checker
    // calls them; the version is parsed once, here.
    dependencies.updates = std::make_unique<UpdateChecker>(UpdateChecker::Options{
        [] { return platform::AppSettings::value(platform::Setting::UpdateFeedUrl); },
        QVersionNumber::fromString(platform::appVersion()), &plugin.defaults(),
        [] { return QDateTime::currentMSecsSinceEpoch(); }});
    return dependencies;
}

// The presenter's initialiser dereferences _deps.updates, so the class must declare `_deps` ahead
// of `_updatePresenter`. The menu gets callbacks, so it reads permission, shortcut and appearance
// anew at each call.
AppDelegate::AppDelegate(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _statusMenu({[this] { return _deps.screenCapture->preflight(); },
                   [this] {
                       return shortcutDisplay(*_deps.defaults,
                                              host::TarveloShortcutAction::Capture);
                   },
                   [this] { return _deps.appearance->isDark(); }, tarveloAppIcon()})
    , _updatePresenter(std::make_unique<UpdateResultPresenter>(*_deps.updates, _deps.openUrl)) {
    _automaticUpdates.setInterval(kAutomaticUpdateTickMs);
    connect(&_automaticUpdates, &QTimer::timeout, this,
            [this] { _deps.updates->checkAutomaticallyIfDue(); });
}

AppDelegate::~AppDelegate() = default;

// Before launch this only stores the pointer, and applicationDidFinishLaunching binds the actions
// later.
void AppDelegate::setMainWindow(MainWindow* window) {
    _window = window;
    if (_launched)
        bindWindowActions();
}

void AppDelegate::applicationDidFinishLaunching() {
    _launched = true;
    installStatusItem();

    platform::NotificationCenter& center = *_deps.center;
    center.observe(host::kShowSurfaceNotification, this,
                   [this](const platform::Notification&) { handleShowSurface(); });
    center.observe(host::kHideSurfaceNotification, this,
                   [this](const platform::Notification&) { handleHideSurface(); });
    center.observe(host::kRequestOnboardingNotification, this,
                   [this](const platform::Notification&) { handleRequestOnboarding(); });

    const bool onboardingComplete =
        _deps.defaults->boolValue(host::CaptureNativePlugin::kOnboardingCompleteKey);
    // A first run waits for the window and presents it. Later runs start without raising it,
    // unless there is no tray to open anything from.
    if (!onboardingComplete)
        awaitOnboardingWindow(0);
    else if (!_deps.tray->isAvailable() && _window)
        _window->bringToFront();

    // Does nothing while no window is set; setMainWindow then does the binding, as `_launched` is
    // already true.
    bindWindowActions();
    // The timer's first tick is an hour away, so the first check is asked for here.
    _deps.updates->checkAutomaticallyIfDue();
    _automaticUpdates.start();
}

void AppDelegate::installStatusItem() {
    // Shown even while no tray runs: the icon docks once one starts.
    _deps.tray->show(trayIcon(), QStringLiteral("Tarvelo"));
    connect(_deps.tray.get(), &platform::StatusTray::clicked, this, &AppDelegate::toggleStatusMenu);
    // trayIcon() paints the colour into the pixmaps, so a change of appearance needs a newly drawn
    // icon.
    connect(_deps.appearance, &platform::Appearance::changed, this,
            [this] { _deps.tray->show(trayIcon(), QStringLiteral("Tarvelo")); });
    rebuildStatusRows();
    // The rows hold shortcut texts read when they were built, so a changed shortcut shows only
    // after a rebuild.
    _deps.center->observe(host::kShortcutsChangedNotification, this,
                          [this](const platform::Notification&) { rebuildStatusRows(); });
}

QIcon AppDelegate::trayIcon() const {
    // Trays on this desktop do not tint icons: the artwork follows the appearance.
    const QColor colour =
        _deps.appearance->isDark() ? QColor(0xF3, 0xEA, 0xD9) : QColor(0x24, 0x1B, 0x14);
    QIcon icon;
    // One pixmap per size, so the tray can take a near match instead of scaling a single image.
    for (const int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(renderStatusIcon(side, colour)));
    return icon;
}

void AppDelegate::rebuildStatusRows() {
    // Row actions hold this QPointer instead of `this`, so a row triggered after the delegate is
    // gone does nothing. `weakly` wraps a member function, `surface` a request for a named
    // surface.
    const QPointer<AppDelegate> self(this);
    const auto weakly = [self](void (AppDelegate::*action)()) {
        return [self, action] {
            if (self)
                (self->*action)();
        };
    };
    const auto surface = [self](const QString& name) {
        return [self, name] {
            if (self)
                self->postSurfaceRequest(name);
        };
    };
    const platform::UserDefaults& defaults = *_deps.defaults;
    // The surface names, such as "wordBook", are repeated in the window menu of bindWindowActions;
    // keep both in step.
    _statusMenu.setRows({
        StatusMenuRow::item(QStringLiteral("Review"),
                            shortcutDisplay(defaults, host::TarveloShortcutAction::Review),
                            surface(QStringLiteral("review"))),
        StatusMenuRow::item(QStringLiteral("Word Book"),
                            shortcutDisplay(defaults, host::TarveloShortcutAction::WordBook),
                            surface(QStringLiteral("wordBook"))),
        StatusMenuRow::line(),
        StatusMenuRow::item(QStringLiteral("Settings"), std::nullopt,
                            surface(QStringLiteral("settings"))),
        StatusMenuRow::item(QStringLiteral("Get Started"), std::nullopt,
                            weakly(&AppDelegate::showOnboarding)),
        StatusMenuRow::item(QStringLiteral("Check for Updates…"), std::nullopt,
                            weakly(&AppDelegate::checkForUpdates)),
        StatusMenuRow::line(),
        StatusMenuRow::item(QStringLiteral("Quit Tarvelo"), std::nullopt,
                            weakly(&AppDelegate::quit)),
    });
}

// Polls until a window is set, with `attempt` counting the waits so far. The window is tested
// before the limit, so one that arrives during the last wait is still presented.
void AppDelegate::awaitOnboardingWindow(int attempt) {
    if (_window) {
        presentMainWindow();
        return;
    }
    if (attempt >= kOnboardingWindowRetries) {
        qWarning().noquote()
            << "Tarvelo: onboarding window never became available; first-run flow not shown";
        return;
    }
    // With `this` as context, a pending retry is dropped when the delegate is destroyed.
    QTimer::singleShot(kOnboardingWindowRetryMs, this,
                       [this, attempt] { awaitOnboardingWindow(attempt + 1); });
}

void AppDelegate::reopenMainWindow() {
    if (_window)
        _window->bringToFront();
}

void AppDelegate::toggleStatusMenu() {
    if (_statusMenu.isOpen()) {
        _statusMenu.close();
        return;
    }
    _statusMenu.show(_deps.tray->iconGeometry(), QCursor::pos());
}

void AppDelegate::openSettingsShortcut() {
    postSurfaceRequest(QStringLiteral("settings"));
}

void AppDelegate::checkForUpdates() {
    _deps.updates->checkNow();
}

// Presents the window before posting, so it has been asked to appear by the time observers react.
// The notification goes out even when no window is set.
void AppDelegate::showOnboarding() {
    presentMainWindow();
    _deps.center->post(host::kShowOnboardingNotification);
}

void AppDelegate::quit() {
    _statusMenu.close();
    // When set, `terminate` replaces the exit, so quitting can be observed without ending the
    // event loop.
    if (_deps.terminate) {
        _deps.terminate();
        return;
    }
    // Not quit(): that asks every window to close first, and the main window only hides.
    QCoreApplication::exit(0);
}

void AppDelegate::postSurfaceRequest(const QString& surface) {
    host::postSurfaceRequest(*_deps.center, surface);
}

void AppDelegate::presentMainWindow() {
    if (_window)
        _window->present();
}

void AppDelegate::handleShowSurface() {
    if (_window)
        _window->bringToFront();
}

void AppDelegate::handleHideSurface() {
    if (!_window)
        return;
    // A hidden window comes back only through the tray; without one it stays on the task bar.
    if (_deps.tray->isAvailable())
        _window->hide();
    else
        _window->minimizeOrHide();
}

void AppDelegate::handleRequestOnboarding() {
    presentMainWindow();
    _deps.center->post(host::kShowOnboardingNotification);
}

// Both setMainWindow and launch call this; the flag keeps a second call from adding the actions
// twice.
void AppDelegate::bindWindowActions() {
    if (!_window || _windowActionsBound)
        return;
    _windowActionsBound = true;
    const auto add = [this](const QString& title, auto slot) {
        // The window is the parent, so Qt deletes the actions with it.
        auto* action = new QAction(title, _window);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QAction* settings = add(QStringLiteral("Settings"), &AppDelegate::openSettingsShortcut);
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    QAction* quitAction = add(QStringLiteral("Quit Tarvelo"), &AppDelegate::quit);
    quitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // An action's shortcut works only once the action belongs to a widget, so both are added to
    // the window itself, menu or not. The window context limits the keys to that window.
    for (QAction* action : {settings, quitAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        _window->addAction(action);
    }
    // The tray is asked once, at binding time; a tray that starts or stops later does not change
    // the window's menu.
    if (_deps.tray->isAvailable())
        return;

    // No tray to reach the drop-down: the window's menu carries its actions.
    QMenu* menu = _window->menuBar()->addMenu(QStringLiteral("Tarvelo"));
    connect(menu->addAction(QStringLiteral("Review")), &QAction::triggered, this,
            [this] { postSurfaceRequest(QStringLiteral("review")); });
    connect(menu->addAction(QStringLiteral("Word Book")), &QAction::triggered, this,
            [this] { postSurfaceRequest(QStringLiteral("wordBook")); });
    menu->addSeparator();
    // Settings and Quit reuse the actions made above. Second actions with the same keys would make
    // the shortcuts ambiguous, and Qt would then trigger neither.
    menu->addAction(settings);
    connect(menu->addAction(QStringLiteral("Get Started")), &QAction::triggered, this,
            &AppDelegate::showOnboarding);
    connect(menu->addAction(QStringLiteral("Check for Updates…")), &QAction::triggered, this,
            &AppDelegate::checkForUpdates);
    menu->addSeparator();
    menu->addAction(quitAction);
}

} // namespace tarvelo::host_app
