#include "capture_native/host/capture/window_placement/window_placement.h"

#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace tarvelo::host {
namespace {

// Watches the window's first exposure after it was shown: by then the window manager has
// placed it, and a window away from its frame is moved there.
class PlacementCheck : public QObject {
public:
    PlacementCheck(QWidget& widget, QWindow& window, const QRect& frame)
        : QObject(&window)
        , _widget(&widget)
        , _frame(frame) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || !static_cast<QWindow*>(watched)->isExposed())
            return false;
        if (_widget && _widget->isVisible() && _widget->geometry() != _frame)
            _widget->setGeometry(_frame);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> _widget;
    QRect _frame;
};

} // namespace

void showAt(QWidget& window, const QRect& frame) {
    window.setGeometry(frame);
    window.winId();
    QWindow* native = window.windowHandle();
    if (native && !window.isVisible()) {
        // A hidden widget hands its geometry to the native window only when it is shown,
        // which may be after the window manager read the hints it places the window by.
        native->setGeometry(frame);
        for (PlacementCheck* earlier : native->findChildren<PlacementCheck*>())
            delete earlier;
        new PlacementCheck(window, *native, frame);
    }
    window.show();
    window.raise();
}

} // namespace tarvelo::host
