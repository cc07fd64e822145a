/*
 * Runs one callback after a delay on a QTimer; start() replaces the callback and restarts the
 * countdown, so a start still pending never runs its own callback.
 */
#include "tarvelo/src/surface_hosts/hide_timer.h"

namespace tarvelo {

QtHideTimer::QtHideTimer() {
    _timer.setSingleShot(true);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        if (_expired)
            _expired();
    });
}

void QtHideTimer::start(std::chrono::milliseconds after, std::function<void()> expired) {
    _expired = std::move(expired);
    _timer.start(after);
}

std::optional<std::chrono::milliseconds> QtHideTimer::remaining() const {
    if (!_timer.isActive())
        return std::nullopt;
    return _timer.remainingTimeAsDuration();
}

} // namespace tarvelo
