/*
 * Turns a recorded key press into the names a shortcut is stored and shown with. A key's name
 * comes from its keysym or, failing that, its label, and is then joined with the modifiers'
 * labels.
 */
#include "tarvelo/src/shortcut_recorder/shortcut_draft.h"

#include <array>
#include <utility>

namespace tarvelo::shortcut_recorder {
namespace {

// The order here is the order shown: shift and control with K read "Ctrl+Shift+K", however they
// were listed.
constexpr std::array<std::pair<const char*, const char*>, 4> kModifierLabels{{
    {"control", "Ctrl"},
    {"option", "Alt"},
    {"shift", "Shift"},
    {"command", "Super"},
}};

// The punctuation keys a shortcut may use; their X11 keysyms are their Latin-1 codes.
const QString kPunctuation = QStringLiteral(",./;'[]\\-=`");

std::optional<QString> nameOfCharacter(QChar c) {
    if (c.unicode() >= 'a' && c.unicode() <= 'z')
        return QString(c.toUpper());
    if ((c.unicode() >= 'A' && c.unicode() <= 'Z') || (c.unicode() >= '0' && c.unicode() <= '9'))
        return QString(c);
    if (kPunctuation.contains(c))
        return QString(c);
    return std::nullopt;
}

} // namespace

QString shortcutDisplay(const QString& key, const QStringList& modifiers) {
    QStringList parts;
    // A modifier missing from the table is left out of the text.
    for (const auto& [name, label] : kModifierLabels)
        if (modifiers.contains(QLatin1String(name)))
            parts << QLatin1String(label);
    parts << key;
    return parts.join(QLatin1Char('+'));
}

QString ShortcutDraft::display() const {
    return shortcutDisplay(key, modifiers);
}

std::optional<QString> shortcutKeyName(quint32 unshiftedKeysym, const QString& label) {
    // Keysyms below 0x80 are the ASCII characters themselves.
    if (unshiftedKeysym > 0x20 && unshiftedKeysym < 0x7f)
        if (auto name = nameOfCharacter(QChar(static_cast<char16_t>(unshiftedKeysym))))
            return name;
    // The fallback for keysyms outside printable ASCII or without a name. Longer labels and
    // characters such as "é" yield no name.
    if (label.size() == 1)
        return nameOfCharacter(label.front());
    return std::nullopt;
}

} // namespace tarvelo::shortcut_recorder
