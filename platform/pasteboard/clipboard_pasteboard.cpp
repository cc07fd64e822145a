#include "platform/pasteboard/clipboard_pasteboard.h"

#include "platform/pasteboard/x11_clipboard_text.h"

#include <QClipboard>
#include <QFuture>
#include <QGuiApplication>
#include <QMimeData>
#include <QtConcurrent>

namespace tarvelo::platform {

ClipboardPasteboard::ClipboardPasteboard()
    : _x11(QGuiApplication::platformName() == QLatin1String("xcb")) {
    _reads.setMaxThreadCount(1);
    // dataChanged is the clipboard's own signal; the primary selection has another.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &ClipboardPasteboard::changed);
    // What is there already is read too, as change 0.
    read(_changes);
}

void ClipboardPasteboard::changed() {
    ++_changes;
    if (!_reading)
        read(_changes);
}

void ClipboardPasteboard::read(qint64 change) {
    if (!_x11) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        _text = data && data->hasText() ? std::optional(data->text()) : std::nullopt;
        _contentCount = change;
        return;
    }
    readOffTheMainThread(change);
}

void ClipboardPasteboard::readOffTheMainThread(qint64 change) {
    _reading = true;
    const QByteArray display = qgetenv("DISPLAY");
    QtConcurrent::run(&_reads, [display] {
        return readX11ClipboardText(display, kReadTimeLimit, kMaxTextBytes);
    }).then(this, [this, change](std::optional<QString> text) {
        _reading = false;
        _text = std::move(text);
        _contentCount = change;
        // Changed meanwhile: what was read may be old already.
        if (_changes != change)
            readOffTheMainThread(_changes);
    });
}

} // namespace tarvelo::platform
