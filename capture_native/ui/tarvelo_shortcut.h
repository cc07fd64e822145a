#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tarvelo::capture_native {

// The UI module's copy of one of the host's global shortcuts.
struct TarveloShortcut {
    QString action; // "capture", "review" or "wordBook"
    QString title;
    QString key;
    QStringList modifiers;
    QString display; // what the key caps show, e.g. "Alt+E"

    // Every key required and typed; throws ChannelParseError.
    static TarveloShortcut fromMap(const QVariantMap& map);
    bool operator==(const TarveloShortcut&) const = default;
};

} // namespace tarvelo::capture_native
