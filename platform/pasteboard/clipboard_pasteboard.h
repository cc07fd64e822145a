#pragma once

#include "platform/pasteboard/pasteboard.h"

#include <QObject>
#include <QThreadPool>
#include <chrono>

namespace tarvelo::platform {

// The desktop clipboard: the counter starts at 0 and rises with each of QClipboard's
// dataChanged signals, which come on the event loop without asking the clipboard's owner
// anything. On X11 the text of each change is then read on a worker thread with its own
// time limit, so a slow or hung owner never holds the main thread; the content seen is
// the last change read (contentCount). Elsewhere the text is read through QClipboard at
// each change. Create after the QGuiApplication; main thread.
class ClipboardPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    ClipboardPasteboard();

    qint64 changeCount() const override { return _changes; }
    qint64 contentCount() const override { return _contentCount; }
    bool hasPlainText() const override { return _text.has_value(); }
    std::optional<QString> plainText() const override { return _text; }

    // How long one read may wait for the owner, and the most text it takes.
    static constexpr std::chrono::milliseconds kReadTimeLimit{1000};
    static constexpr qsizetype kMaxTextBytes = 1024 * 1024;

private:
    void changed();
    void read(qint64 change);
    void readOffTheMainThread(qint64 change);

    qint64 _changes = 0;
    qint64 _contentCount = -1;
    std::optional<QString> _text;
    bool _x11 = false;
    bool _reading = false;
    // One read at a time; a change during a read is read after it. Last member: its
    // destruction waits for a read still running.
    QThreadPool _reads;
};

} // namespace tarvelo::platform
