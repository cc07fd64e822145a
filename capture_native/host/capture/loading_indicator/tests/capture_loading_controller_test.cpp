/*
 * Drives the loading controller against real windows, checking its panel, focus, clicks and
 * timeout. The tests need a running display, and the click test also needs the xdotool program.
 * They wait by running the event loop, since timers, window exposure and input are delivered
 * through it. The time-based checks use real elapsed time, with some slack for a slow machine.
 */
#include "capture_native/host/capture/loading_indicator/capture_loading_controller.h"
#include "capture_native/host/capture/loading_indicator/capture_loading_panel.h"
#include "capture_native/host/capture/own_windows/own_windows.h"
#include "platform/appearance/desktop_appearance.h"
#include "tests/support/async_wait.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace tarvelo::host;
using tarvelo::platform::AppearanceMode;
using tarvelo::platform::DesktopAppearance;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

namespace {

// A plain window that counts the presses it receives.
class ClickTarget : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

// Keeps handling events for the whole duration, in slices of at most about 10 ms; a plain sleep
// would hold up the pulse and the safety timer.
void runEventsFor(std::chrono::milliseconds duration) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Blocks until the program ends. False also when it cannot be started, since execute() then
// returns a negative code.
bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

class CaptureLoading : public ::testing::Test {
protected:
    // Declared before the controller, which keeps a reference to it: members are destroyed in
    // reverse order, so the appearance outlives its user.
    DesktopAppearance appearance{QDBusConnection(QStringLiteral("no bus"))};
    CaptureLoadingController loading{appearance};
};

} // namespace

TEST_F(CaptureLoading, HideBeforeAnyShowDoesNothing) {
    loading.hide();
    EXPECT_EQ(loading.panel(), nullptr);
    EXPECT_FALSE(loading.isShown());
}

TEST_F(CaptureLoading, ShowsPulsingOnThePointersScreenAndHideStopsThePulse) {
    appearance.apply(AppearanceMode::Dark);
    loading.show(6.0);
    CaptureLoadingPanel* panel = loading.panel();
    ASSERT_NE(panel, nullptr);
    // The native window may not exist yet, so the handle is tested before it is asked about
    // exposure.
    ASSERT_TRUE(
        waitUntil([&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }));
    EXPECT_TRUE(loading.isShown());
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(panel->geometry(), loadingPanelFrame(screen->availableGeometry()));
    EXPECT_TRUE(ownWindowIds().contains(quint32(panel->winId())));
    EXPECT_TRUE(panel->pulse().isAnimating());
    EXPECT_EQ(panel->pulse().strokeColor(), OverlayPalette::dark().accent);

    // The last arc starts at 2 * 0.23 = 0.46 s, which leaves 0.16 s of slack; the first is at
    // about 0.55 by now.
    runEventsFor(std::chrono::milliseconds(300));
    // 0.3 s in, the first arc has brightened and the last has not begun.
    EXPECT_GT(panel->pulse().arcOpacity(0), 0.4);
    EXPECT_DOUBLE_EQ(panel->pulse().arcOpacity(2), 0.28);

    // The panel is still up here: a second show must recolour the existing one.
    appearance.apply(AppearanceMode::Light);
    loading.show(6.0);
    EXPECT_EQ(loading.panel(), panel) << "the panel is made once";
    EXPECT_EQ(panel->pulse().strokeColor(), OverlayPalette::light().accent);

    loading.hide();
    EXPECT_FALSE(loading.isShown());
    EXPECT_FALSE(panel->pulse().isAnimating());
    for (int arc = 0; arc < kMarkArcCount; ++arc)
        EXPECT_DOUBLE_EQ(panel->pulse().arcOpacity(arc), 0.28);
}

TEST_F(CaptureLoading, NeitherTakesFocusNorStopsClicks) {
    // Fills the primary screen's free area and is made active first, so that both a stolen focus
    // and a swallowed click would be noticed.
    ClickTarget below;
    below.setWindowFlag(Qt::FramelessWindowHint);
    below.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    below.show();
    below.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return below.isActiveWindow(); }));

    loading.show(6.0);
    CaptureLoadingPanel* panel = loading.panel();
    ASSERT_TRUE(waitUntil([&] { return panel->windowHandle()->isExposed(); }));
    drainEvents();
    EXPECT_TRUE(below.isActiveWindow());
    EXPECT_EQ(QApplication::activeWindow(), &below);

    const QPoint centre = panel->geometry().center();
    // The click goes through the display server, which picks the window to receive it. An event
    // sent to a widget from within Qt would bypass that choice and prove nothing about the panel
    // letting input through.
    ASSERT_TRUE(
        xdotool({QStringLiteral("mousemove"), QString::number(centre.x()),
                 QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return below.presses == 1; }));
    EXPECT_TRUE(loading.isShown());
}

TEST_F(CaptureLoading, SafetyTimeoutCountsFromTheLatestShow) {
    loading.show(2.0);
    runEventsFor(std::chrono::milliseconds(1000));
    loading.show(2.0);
    runEventsFor(std::chrono::milliseconds(1500));
    // 2.5 s after the first show, 1.5 s after the second.
    EXPECT_TRUE(loading.isShown());
    // The second show's deadline is about 0.5 s away; the 3 s limit is only slack.
    EXPECT_TRUE(waitUntil([&] { return !loading.isShown(); }, std::chrono::seconds(3)));
    EXPECT_FALSE(loading.panel()->pulse().isAnimating());
}
