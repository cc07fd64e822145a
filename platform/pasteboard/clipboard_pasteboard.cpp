#include "platform/pasteboard/clipboard_pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tarvelo::platform {

ClipboardPasteboard::ClipboardPasteboard() {
    // dataChanged is the clipboard's own signal; the primary selection has another.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++_changes; });
}

bool ClipboardPasteboard::hasPlainText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data && data->hasText();
}

std::optional<QString> ClipboardPasteboard::plainText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

} // namespace tarvelo::platform
