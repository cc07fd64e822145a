#pragma once

#include "platform/pasteboard/pasteboard.h"

#include <QObject>

namespace tarvelo::platform {

// The desktop clipboard through QClipboard: the counter starts at 0 and rises with each of
// its dataChanged signals, which come on the event loop. Create after the QGuiApplication.
class ClipboardPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    ClipboardPasteboard();

    qint64 changeCount() const override { return _changes; }
    bool hasPlainText() const override;
    std::optional<QString> plainText() const override;

private:
    qint64 _changes = 0;
};

} // namespace tarvelo::platform
