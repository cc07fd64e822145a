/*
 * Lets a paint event and a fallback timer compete to run one callback. The helper object is a
 * child of the window, so its destruction takes the filter and pending timers with it.
 */
#include "host_app/first_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace tarvelo::host_app {
namespace {

class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& window, std::chrono::milliseconds fallback, std::function<void()> then)
        : QObject(&window)
        , _then(std::move(then)) {
        window.installEventFilter(this);
        QTimer::singleShot(fallback, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After the paint has reached the screen, not in the middle of it.
            QTimer::singleShot(0, this, [this] { finish(); });
        }
        return false;
    }

private:
    void finish() {
        if (!_then)
            return;
        // Taken out before the call, so the other trigger finds _then empty even if the callback
        // runs an event loop; the local copy also outlives this object.
        const std::function<void()> then = std::move(_then);
        _then = nullptr;
        deleteLater();
        then();
    }

    std::function<void()> _then;
};

} // namespace

void afterFirstPaint(QWidget& window, std::chrono::milliseconds fallback,
                     std::function<void()> then) {
    new FirstPaint(window, fallback, std::move(then));
}

} // namespace tarvelo::host_app
