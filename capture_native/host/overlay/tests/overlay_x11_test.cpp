#include "capture_native/host/capture/own_windows/own_windows.h"
#include "capture_native/host/overlay/capture_overlay_controller.h"
#include "capture_native/host/overlay/overlay_panel_surface.h"
#include "capture_native/host/overlay/tests/widget_events.h"
#include "tests/support/async_wait.h"

#include <QProcess>
#include <QWindow>
#include <gtest/gtest.h>

namespace tarvelo::host {
namespace {

void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(5000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// The real window on the X display, typed into through the X server.
TEST(OverlayX11Test, CardTakesTypingAndEscOnTheDisplay) {
    testing::FixedAppearance appearance;
    const std::unique_ptr<CaptureOverlayController> overlay =
        makeDesktopOverlayController(appearance, [] { return QString("Alt+E"); });
    CaptureOverlayController& controller = *overlay;
    QStringList calls;
    controller.onDismiss = [&] { calls << "dismissed"; };
    controller.onRequestExplanation = [&](auto& unit, auto&, auto&) { calls << "explain " + unit; };

    OverlayCapture capture;
    capture.unit = "serendipity";
    capture.context = "It was pure serendipity.";
    capture.source = "ocr";
    controller.show(capture);
    auto& surface = *static_cast<OverlayPanelSurface*>(controller.surface());
    QWidget& panel = surface.panel();
    ASSERT_TRUE(testing::waitUntil([&] {
        return panel.windowHandle() && panel.windowHandle()->isExposed() &&
               surface.card()->unitField->hasFocus();
    }));
    EXPECT_TRUE(ownWindowIds().contains(quint32(panel.winId())));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The unit is selected, so typing replaces it.
    xdotool({"type", "--delay", "30", "luck"});
    ASSERT_TRUE(testing::waitUntil([&] { return calls.contains("explain luck"); }));
    EXPECT_EQ(surface.card()->unitField->text(), "luck");

    xdotool({"key", "Escape"});
    ASSERT_TRUE(testing::waitUntil([&] { return !panel.isVisible(); }));
    EXPECT_EQ(calls, (QStringList{"explain luck", "dismissed"}));
}

} // namespace
} // namespace tarvelo::host
