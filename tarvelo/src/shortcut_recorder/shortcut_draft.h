#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvelo::shortcut_recorder {

// A key combination the user pressed, not yet checked against the other shortcuts or
// registered with the host. `key` is one of the 47 names the host can register ("E", "1",
// "/"); `modifiers` are out of "control", "option", "shift", "command", in that order.
struct ShortcutDraft {
    QString key;
    QStringList modifiers;

    // "Ctrl+Shift+K": the modifiers' labels in the canonical order, then the key.
    QString display() const;
    bool operator==(const ShortcutDraft&) const = default;
};

// The display of a shortcut: "Ctrl", "Alt", "Shift", "Super" in the canonical order
// whatever order `modifiers` has (unknown names left out), then the key, joined by "+".
QString shortcutDisplay(const QString& key, const QStringList& modifiers);

// The recorded name of a pressed key: from the key's first-level keysym when it is one of
// the 26 letters (capital), the 10 digits or the 11 punctuation keys, else from the printed
// label when that is one such character; none for every other key (F5, arrows, a modifier
// pressed alone).
std::optional<QString> shortcutKeyName(quint32 unshiftedKeysym, const QString& label);

} // namespace tarvelo::shortcut_recorder

// Carried as the recorder's dialog result.
Q_DECLARE_METATYPE(tarvelo::shortcut_recorder::ShortcutDraft)
