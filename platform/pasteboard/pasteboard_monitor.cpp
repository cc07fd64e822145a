/*
 * Dates clipboard changes in two steps: poll() notes when a new count is first seen, then settles
 * it once the content read is of that change, and only text moves the time from which
 * currentText() measures. The timer limits how late a copy is noticed.
 */
#include "platform/pasteboard/pasteboard_monitor.h"

#include <QCoreApplication>
#include <QThread>

namespace tarvelo::platform {

PasteboardMonitor::PasteboardMonitor(Pasteboard& pasteboard, Clock clock)
    : _pasteboard(pasteboard)
    , _clock(std::move(clock))
    , _lastChangeCount(pasteboard.changeCount())
    , _settledCount(_lastChangeCount) {
    _timer.setInterval(kPollInterval);
    QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { poll(); });
}

void PasteboardMonitor::start() {
    if (!_timer.isActive())
        _timer.start();
}

void PasteboardMonitor::poll() {
    const qint64 count = _pasteboard.changeCount();
    if (count != _lastChangeCount) {
        _lastChangeCount = count;
        // Kept apart from _lastChangeAt: a read that ends 0.9 s later does not make the copy look
        // newer.
        _lastChangeSeenAt = _clock();
    }
    // A change counts from when it was seen, once its content is known to be text.
    if (_settledCount == _lastChangeCount || _pasteboard.contentCount() != _lastChangeCount)
        return;
    // Settled with or without text, so a change is judged once; an image leaves the time of the
    // text before it.
    _settledCount = _lastChangeCount;
    if (_pasteboard.hasPlainText())
        _lastChangeAt = _lastChangeSeenAt;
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
