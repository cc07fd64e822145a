/*
 * Tests how the app delegate drives its window, tray icon and status menu, with fakes and an
 * in-memory store in place of the platform services. A test calls makeDelegate(), usually hands
 * over a window it owns, and then calls applicationDidFinishLaunching(). Results are read from the
 * window, from the tray fake, from the `posted` list of show notifications and from the
 * `terminations` counter.
 */
#include "capture_native/host/plugin/capture_native_plugin.h"
#include "capture_native/host/plugin/host_notifications.h"
#include "capture_native/host/plugin/shortcut_preferences.h"
#include "host_app/app_delegate.h"
#include "host_app/main_window.h"
#include "host_app/status/menu_row_view.h"
#include "host_app/status/status_menu_panel.h"
#include "host_app/update/update_checker.h"
#include "platform/appearance/fake_appearance.h"
#include "platform/notification_center/notification_center.h"
#include "platform/screen_capture/fake_screen_capture_access.h"
#include "platform/status_tray/fake_status_tray.h"
#include "platform/user_defaults/memory_user_defaults.h"
#include "tests/support/async_wait.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QtGlobal>
#include <gtest/gtest.h>

using namespace tarvelo;
using host_app::AppDelegate;
using host_app::MainWindow;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

namespace {

// Global because a Qt message handler is a plain function pointer and can't reach the fixture.
QStringList gWarnings;

// Replaces Qt's normal output while installed, so messages of other types are dropped in that
// time.
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        gWarnings << message;
}

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& name :
             {host::kShowSurfaceNotification, host::kShowOnboardingNotification}) {
            center.observe(name, &recorder, [this](const platform::Notification& n) {
                // Records the name and the requested surface, such as "tarvelo.showSurface
                // settings"; trimming removes the trailing space when a notification names no
                // surface.
                posted << (n.name + QLatin1Char(' ') +
                           n.userInfo.value(QStringLiteral("surface")).toString())
                              .trimmed();
            });
        }
    }

    // Can be called again within a test: the new delegate is complete before the assignment
    // destroys the old one, and both use the same defaults and notification center.
    void makeDelegate(bool trayAvailable, bool onboardingComplete) {
        // Stored before the delegate is built, so the flag is already in place whenever the
        // delegate reads it.
        defaults.setValue(host::CaptureNativePlugin::kOnboardingCompleteKey, onboardingComplete);
        auto fakeTray = std::make_unique<platform::FakeStatusTray>(trayAvailable);
        // Taken before ownership moves into the delegate's dependencies. The pointer only borrows
        // the fake, so use it only while the current delegate is alive.
        tray = fakeTray.get();
        delegate = std::make_unique<AppDelegate>(AppDelegate::Dependencies{
            &center, &defaults, &screenCapture, &appearance, [](const QUrl&) {},
            std::move(fakeTray),
            std::make_unique<host_app::UpdateChecker>(host_app::UpdateChecker::Options{
                [] { return QString(); }, QVersionNumber(1), &defaults, [] { return qint64(0); }}),
            [this] { ++terminations; }});
    }

    // The caller owns the window and the delegate is given a raw pointer, so the window has to
    // stay alive while the delegate works with it.
    std::unique_ptr<MainWindow> makeWindow() {
        return std::make_unique<MainWindow>(std::make_unique<QLabel>(QStringLiteral("module")),
                                            center);
    }

    // The open panel's rows as "title [caps]" lines.
    QStringList panelRows() const {
        // The menu must have been opened first, as the panel pointer is used directly. A row
        // without a shortcut yields its title alone.
        QStringList rows;
        for (const auto* row :
             delegate->statusMenu().panel()->findChildren<host_app::MenuRowView*>())
            rows << (row->title() + QLatin1Char(' ') + row->keyCaps().join(QLatin1Char(' ')))
                        .trimmed();
        return rows;
    }

    platform::NotificationCenter center;
    platform::MemoryUserDefaults defaults;
    platform::FakeScreenCaptureAccess screenCapture;
    platform::FakeAppearance appearance;
    platform::FakeStatusTray* tray = nullptr;
    // Declared after the services whose addresses it is given, so it is destroyed before them.
    std::unique_ptr<AppDelegate> delegate;
    QObject recorder;
    QStringList posted;
    int terminations = 0;
};

} // namespace

// The table amounts to two rules: the window is shown when onboarding is incomplete or there is no
// tray, and it has a menu only when there is no tray.
TEST_F(AppDelegateTest, LaunchShowsTheWindowOnlyWhereItIsNeeded) {
    struct Case {
        const char* name;
        bool onboardingComplete;
        bool trayAvailable;
        bool windowShown;
        bool windowMenu;
    } cases[] = {
        {"first run with a tray", false, true, true, false},
        {"first run without a tray", false, false, true, true},
        {"onboarding complete with a tray", true, true, false, false},
        {"onboarding complete without a tray", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are in the opposite order to the fields of Case: the first row, {false,
        // true, ...}, becomes makeDelegate(true, false).
        makeDelegate(c.trayAvailable, c.onboardingComplete);
        const std::unique_ptr<MainWindow> window = makeWindow();
        delegate->setMainWindow(window.get());
        delegate->applicationDidFinishLaunching();

        EXPECT_EQ(tray->showCount, 1) << "the tray icon is always installed";
        EXPECT_EQ(tray->shownToolTip, QStringLiteral("Tarvelo"));
        EXPECT_EQ(window->isVisible(), c.windowShown);
        EXPECT_EQ(window->size(), QSize(800, 720)) << "later starts open as roomy as the first";
        const QList<QMenu*> menus = window->menuBar()->findChildren<QMenu*>();
        EXPECT_EQ(!menus.isEmpty(), c.windowMenu);
        if (c.windowMenu) {
            QStringList titles;
            // Separators are left out so that the joined titles show only the entries and their
            // order.
            for (const QAction* action : menus.first()->actions())
                if (!action->isSeparator())
                    titles << action->text();
            EXPECT_EQ(titles.join(QLatin1Char('|')),
                      QStringLiteral("Review|Word Book|Settings|Get Started|Check for "
                                     "Updates…|Quit Tarvelo"));
        }
        // Dropped here because the window is destroyed at the end of each pass, and the delegate
        // must not outlive it.
        delegate.reset();
    }
}

// The first half delivers the window 200 ms after launch and expects it to be shown at the launch
// size; the second never delivers one and expects a single warning.
TEST_F(AppDelegateTest, FirstRunWaitsForTheWindowThenGivesUpWithOneLogLine) {
    makeDelegate(true, false);
    delegate->applicationDidFinishLaunching();
    const std::unique_ptr<MainWindow> window = makeWindow();
    // The timer can fire only while events are processed, which happens in the wait below;
    // `window` is captured by reference and outlives that wait.
    QTimer::singleShot(200, [&] { delegate->setMainWindow(window.get()); });
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->size(), QSize(800, 720));

    gWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
    // The new delegate starts without a window; the one made above is not handed to it.
    makeDelegate(true, false);
    QElapsedTimer elapsed;
    elapsed.start();
    delegate->applicationDidFinishLaunching();
    // The result is not checked here: if the wait times out, the list stays empty and the
    // comparison below fails.
    waitUntil([] { return !gWarnings.isEmpty(); }, std::chrono::seconds(5));
    const qint64 waited = elapsed.elapsed();
    QElapsedTimer after;
    after.start();
    // Keeps going for another 300 ms so that a repeated warning would land in the list, which must
    // hold exactly one.
    waitUntil([&] { return after.elapsed() > 300; });
    // Put back before the checks, so later messages no longer go into the list.
    qInstallMessageHandler(previous);
    EXPECT_EQ(gWarnings, QStringList{QStringLiteral(
                             "Tarvelo: onboarding window never became available; first-run "
                             "flow not shown")});
    // Giving up sooner than 2000 ms after launch fails, since a slow start would then lose its
    // first-run window.
    EXPECT_GE(waited, 40 * 50);
}

TEST_F(AppDelegateTest, WithoutATrayClosingMinimisesTheWindowAndItComesBack) {
    makeDelegate(false, true);
    const std::unique_ptr<MainWindow> window = makeWindow();
    delegate->setMainWindow(window.get());
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(window->isVisible());

    center.post(host::kHideSurfaceNotification);
    EXPECT_TRUE(window->isVisible()) << "nothing else would lead back to a hidden window";
    // Qt counts a minimised window as visible, so isVisible() alone can't tell this state from an
    // ordinary open window.
    EXPECT_TRUE(window->isMinimized());
    host::postSurfaceRequest(center, QStringLiteral("review"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(AppDelegateTest, NotificationsAndActionsDriveTheWindow) {
    makeDelegate(true, true);
    const std::unique_ptr<MainWindow> window = makeWindow();
    delegate->setMainWindow(window.get());
    delegate->applicationDidFinishLaunching();
    // Differs from the 800 x 720 launch size on purpose, so any later step that resets the size
    // shows up in the checks below.
    window->resize(700, 500);

    host::postSurfaceRequest(center, QStringLiteral("review"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(700, 500)) << "a surface request does not resize";

    center.post(host::kHideSurfaceNotification);
    // Follows the hide directly, with no wait in between, so the later request has to win.
    host::postSurfaceRequest(center, QStringLiteral("wordBook"));
    EXPECT_TRUE(window->isVisible()) << "a hide followed by a show leaves the window in front";

    center.post(host::kHideSurfaceNotification);
    EXPECT_FALSE(window->isVisible());
    delegate->reopenMainWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(700, 500));

    // Drops the entries left by the surface requests above, leaving only what the next three steps
    // post.
    posted.clear();
    // The recorder observes only the two show names, so the first entry expected below is the
    // delegate's answer to this request.
    center.post(host::kRequestOnboardingNotification);
    EXPECT_EQ(window->size(), QSize(700, 500)) << "Get Started keeps the window as it was";
    delegate->openSettingsShortcut();
    delegate->showOnboarding();
    EXPECT_EQ(posted, (QStringList{QStringLiteral("tarvelo.showOnboarding"),
                                   QStringLiteral("tarvelo.showSurface settings"),
                                   QStringLiteral("tarvelo.showOnboarding")}));

    QAction* settings = nullptr;
    QAction* quit = nullptr;
    // With a tray the window has no menus, so the shortcuts are looked up among the actions
    // attached to the window itself.
    for (QAction* action : window->actions()) {
        if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+,")))
            settings = action;
        if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+Q")))
            quit = action;
    }
    // Asserted rather than expected, because both pointers are used below.
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(quit, nullptr);
    posted.clear();
    settings->trigger();
    EXPECT_EQ(posted, QStringList{QStringLiteral("tarvelo.showSurface settings")});
    quit->trigger();
    // Quitting goes through the injected callback, which only counts, so the test process keeps
    // running.
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppDelegateTest, TrayClickTogglesThePanelWhoseRowsFollowTheShortcuts) {
    makeDelegate(true, true);
    delegate->applicationDidFinishLaunching();
    tray->geometry = QRect(600, 0, 22, 22);

    tray->click();
    ASSERT_TRUE(delegate->statusMenu().isOpen());
    EXPECT_EQ(panelRows(), (QStringList{"Review Alt R", "Word Book Alt B", "Settings",
                                        "Get Started", "Check for Updates…", "Quit Tarvelo"}));
    // A second click on the same icon must close the panel instead of opening it afresh.
    tray->click();
    EXPECT_FALSE(delegate->statusMenu().isOpen());

    // Stored while the panel is closed; the next opening must show the new keys, with "control"
    // and "shift" turned into the caps Ctrl and Shift.
    host::TarveloShortcutPreferences::storeShortcut(
        defaults, center,
        host::TarveloShortcutPreferences::makeShortcut(
            QStringLiteral("K"), {QStringLiteral("control"), QStringLiteral("shift")}),
        host::TarveloShortcutAction::Review);
    tray->click();
    ASSERT_TRUE(delegate->statusMenu().isOpen());
    EXPECT_EQ(panelRows().first(), QStringLiteral("Review Ctrl Shift K"));

    // Each row first closes the panel, then runs.
    posted.clear();
    // The test's own copy of the list, so the loop doesn't depend on what the actions do to the
    // menu.
    const QList<host_app::StatusMenuRow> rows = delegate->statusMenu().rows();
    for (const host_app::StatusMenuRow& row : rows) {
        // The quit row is run separately below, because its effect is a count and not a
        // notification.
        if (row.separator || row.title == QStringLiteral("Quit Tarvelo") ||
            row.title == QStringLiteral("Check for Updates…"))
            continue;
        row.action();
    }
    EXPECT_EQ(posted, (QStringList{QStringLiteral("tarvelo.showSurface review"),
                                   QStringLiteral("tarvelo.showSurface wordBook"),
                                   QStringLiteral("tarvelo.showSurface settings"),
                                   QStringLiteral("tarvelo.showOnboarding")}));
    // Relies on the quit row being last, as the list of rows checked at the first opening shows.
    rows.last().action();
    EXPECT_EQ(terminations, 1);
}
