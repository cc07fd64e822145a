#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tarvelo::capture_native::protocol {

// The actions that have a global shortcut.
enum class ShortcutAction { Capture, Review, WordBook };

// "capture", "review" or "wordBook".
QString shortcutActionName(ShortcutAction action);
// Exact, case-sensitive; none for any other word.
std::optional<ShortcutAction> shortcutActionFromName(QStringView name);

// One of the host's shortcuts, as "getShortcuts" lists them and "setShortcut" answers.
struct ShortcutMessage {
    QString action;
    QString title;
    QString key;
    QStringList modifiers;
    // What the key caps show, e.g. "Alt+E".
    QString display;
    bool operator==(const ShortcutMessage&) const = default;

    QVariantMap toMap() const;
    // Every key required and typed; throws ChannelParseError.
    static ShortcutMessage fromMap(const QVariantMap& map);
};

// The arguments of "setShortcut": the key as typed and the modifier names, unchecked.
struct SetShortcutRequest {
    ShortcutAction action = ShortcutAction::Capture;
    QString key;
    QStringList modifiers;
    bool operator==(const SetShortcutRequest&) const = default;

    QVariantMap toMap() const;
    // Throws ChannelParseError unless there is a known action, a text key and a list of
    // texts as modifiers.
    static SetShortcutRequest fromArguments(const QVariant& arguments);
};

} // namespace tarvelo::capture_native::protocol
