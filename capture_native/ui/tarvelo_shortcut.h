#pragma once

#include "capture_native/protocol/shortcut_messages.h"

#include <QString>
#include <QStringList>

namespace tarvelo::capture_native {

// The UI module's copy of one of the host's global shortcuts.
struct TarveloShortcut {
    QString action; // "capture", "review" or "wordBook"
    QString title;
    QString key;
    QStringList modifiers;
    QString display; // what the key caps show, e.g. "Alt+E"

    static TarveloShortcut fromMessage(const protocol::ShortcutMessage& message);
    bool operator==(const TarveloShortcut&) const = default;
};

} // namespace tarvelo::capture_native
