#include "capture_native/host/capture/window_placement/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>

namespace tarvelo::host {
namespace {

constexpr char placedFrameProperty[] = "tarveloPlacedFrame";
constexpr char placementCheckName[] = "tarveloPlacementCheck";

// A window manager that handles an earlier unmapping late may still move the window after it
// was shown: the position is checked again this long after the first exposure.
constexpr int recheckMs = 150;

// Where the X server has the window, which may differ from what Qt was last told.
std::optional<QPoint> serverPosition(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint position(reply->dst_x, reply->dst_y);
    std::free(reply);
    return position;
}

// Moves the window back to where it belongs when the server has it elsewhere.
void keepPlaced(QWidget& widget) {
    if (!widget.isVisible())
        return;
    const QRect frame = placedFrame(widget);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        if (widget.geometry() != frame)
            widget.setGeometry(frame);
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const auto window = xcb_window_t(widget.winId());
    const std::optional<QPoint> position = serverPosition(connection, window);
    if (!position || *position == frame.topLeft())
        return;
    const uint32_t values[] = {uint32_t(frame.x()), uint32_t(frame.y())};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection);
}

// Watches the window's first exposure after it was shown: by then the window manager has
// placed it, and a window away from where it belongs is moved there.
class PlacementCheck : public QObject {
public:
    PlacementCheck(QWidget& widget, QWindow& window)
        : QObject(&window)
        , _widget(&widget) {
        setObjectName(QLatin1String(placementCheckName));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || !static_cast<QWindow*>(watched)->isExposed() ||
            _checked)
            return false;
        _checked = true;
        if (_widget)
            keepPlaced(*_widget);
        QTimer::singleShot(recheckMs, this, [this] {
            if (_widget)
                keepPlaced(*_widget);
            deleteLater();
        });
        return false;
    }

private:
    QPointer<QWidget> _widget;
    bool _checked = false;
};

} // namespace

void showAt(QWidget& window, const QRect& frame) {
    setPlacedFrame(window, frame);
    window.setGeometry(frame);
    window.winId();
    QWindow* native = window.windowHandle();
    if (native && !window.isVisible()) {
        // A hidden widget hands its geometry to the native window only when it is shown,
        // which may be after the window manager read the hints it places the window by.
        native->setGeometry(frame);
        // By name: without a meta-object of its own, a cast to the check matches any object.
        for (QObject* earlier : native->findChildren<QObject*>(QLatin1String(placementCheckName),
                                                               Qt::FindDirectChildrenOnly))
            delete earlier;
        new PlacementCheck(window, *native);
    }
    window.show();
    window.raise();
}

QRect placedFrame(const QWidget& window) {
    const QVariant placed = window.property(placedFrameProperty);
    return placed.isValid() ? placed.toRect() : window.geometry();
}

void setPlacedFrame(QWidget& window, const QRect& frame) {
    window.setProperty(placedFrameProperty, frame);
}

} // namespace tarvelo::host
