#include "platform/pasteboard/pasteboard_monitor.h"

#include <QCoreApplication>
#include <QThread>

namespace tarvelo::platform {

PasteboardMonitor::PasteboardMonitor(Pasteboard& pasteboard, Clock clock)
    : _pasteboard(pasteboard)
    , _clock(std::move(clock))
    , _lastChangeCount(pasteboard.changeCount()) {
    _timer.setInterval(kPollInterval);
    QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { poll(); });
}

void PasteboardMonitor::start() {
    if (!_timer.isActive())
        _timer.start();
}

void PasteboardMonitor::poll() {
    const qint64 count = _pasteboard.changeCount();
    if (count == _lastChangeCount)
        return;
    _lastChangeCount = count;
    if (_pasteboard.hasPlainText())
        _lastChangeAt = _clock();
}

PasteboardText PasteboardMonitor::currentText(std::optional<double> windowSeconds) {
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        qFatal("Tarvelo: the clipboard is read on the main thread only");
    poll();
    const std::chrono::duration<double> window(windowSeconds.value_or(kFreshnessWindow));
    const bool fresh = _lastChangeAt && _clock() - *_lastChangeAt <= window;
    return {_pasteboard.plainText(), fresh};
}

} // namespace tarvelo::platform
