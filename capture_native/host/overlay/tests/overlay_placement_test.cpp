// The card under a window manager (openbox), which maps a new window at the screen's corner
// before it reads where the window asked to be.
#include "capture_native/host/overlay/capture_overlay_controller.h"
#include "capture_native/host/overlay/overlay_geometry.h"
#include "capture_native/host/overlay/overlay_panel_view.h"
#include "platform/appearance/fake_appearance.h"
#include "tests/support/async_wait.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <xcb/xcb.h>

namespace tarvelo::host {
namespace {

// The display seen from a connection of its own, as another client sees the card.
class Observer {
public:
    Observer()
        : _connection(xcb_connect(nullptr, nullptr)) {}
    ~Observer() { xcb_disconnect(_connection); }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    bool connected() const { return !xcb_connection_has_error(_connection); }

    // The window's position on the root window, none while it is not viewable.
    std::optional<QPoint> position(quint32 window) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            _connection, xcb_get_window_attributes(_connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable)
            return std::nullopt;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
        xcb_translate_coordinates_reply_t* translated = xcb_translate_coordinates_reply(
            _connection, xcb_translate_coordinates(_connection, window, root, 0, 0), nullptr);
        if (!translated)
            return std::nullopt;
        const QPoint at(translated->dst_x, translated->dst_y);
        std::free(translated);
        return at;
    }

private:
    xcb_connection_t* _connection;
};

TEST(OverlayPlacement, TheCardOpensCentredOnItsScreenEveryTime) {
    Observer observer;
    ASSERT_TRUE(observer.connected());
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    QCursor::setPos(area.center());
    ASSERT_TRUE(testing::waitUntil([&] { return QCursor::pos() == area.center(); }));

    platform::FakeAppearance appearance;
    const std::unique_ptr<CaptureOverlayController> overlay =
        makeDesktopOverlayController(appearance, [] { return QStringLiteral("Alt+E"); });
    OverlayCapture capture;
    capture.unit = QStringLiteral("serendipity");
    capture.context = QStringLiteral("It was pure serendipity that brought them together.");
    capture.source = QStringLiteral("ocr");
    const int centredLeft = qRound(overlayPanelFrame(kOverlayMinHeight, QRectF(area)).left());

    int centred = 0;
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        overlay->show(capture);
        auto& view = *static_cast<OverlayPanelView*>(overlay->view());
        QWidget& panel = view.panel();
        const quint32 window = quint32(panel.winId());
        // Explanation states come and go while the window manager maps the card, each
        // resizing it.
        QDeadlineTimer answers(400);
        for (int state = 0; !answers.hasExpired(); ++state) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (state % 2)
                overlay->applyExplanationState(explanation_slot::Loading{}, true);
            else
                overlay->applyExplanationState(explanation_slot::Hidden{}, true);
        }
        ASSERT_TRUE(testing::waitUntil([&] { return observer.position(window).has_value(); }));
        // The window manager and the card's own checks have had their say by then.
        QDeadlineTimer settle(600);
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const std::optional<QPoint> at = observer.position(window);
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(at->x(), centredLeft) << "top " << at->y();
        EXPECT_GT(at->y(), area.top());
        centred += at->x() == centredLeft && at->y() > area.top();

        overlay->dismiss();
        ASSERT_TRUE(testing::waitUntil([&] { return !observer.position(window).has_value(); }));
    }
    std::printf("The card opened centred in %d of 20 showings\n", centred);
}

} // namespace
} // namespace tarvelo::host
