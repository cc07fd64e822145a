#pragma once

#include "capture_native/protocol/shortcut_messages.h"
#include "platform/notification_center/notification_center.h"
#include "platform/user_defaults/user_defaults.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <array>
#include <optional>
#include <variant>

namespace tarvelo::host {

// The three actions that have a global shortcut, named on the wire by the contract; their
// order here gives the hot-key id (index + 1).
using TarveloShortcutAction = capture_native::protocol::ShortcutAction;

inline constexpr std::array<TarveloShortcutAction, 3> kShortcutActions{
    TarveloShortcutAction::Capture, TarveloShortcutAction::Review, TarveloShortcutAction::WordBook};

QString title(TarveloShortcutAction action);
// What the shortcut does, as a desktop that lists the apps' shortcuts shows it.
QString description(TarveloShortcutAction action);
quint32 hotKeyId(TarveloShortcutAction action);

// A global shortcut: the key as shown ("E"), its X11 keysym, the modifier names in their
// canonical order ("control", "option", "shift", "command"), their X11 modifier mask, and
// the text the user sees ("Alt+E").
struct TarveloShortcut {
    QString key;
    quint32 keyCode = 0;
    QStringList modifiers;
    quint32 modifierMask = 0;
    QString display;

    bool operator==(const TarveloShortcut&) const = default;
};

// Why a shortcut cannot be used.
struct ShortcutError {
    enum class Kind { UnsupportedKey, Conflict, MissingModifier };
    Kind kind;
    // The key as given (UnsupportedKey) or the other action's title (Conflict).
    QString payload;

    QString description() const;
};

// The shortcuts kept in the user defaults under "tarvelo.shortcut.<action>" as
// {key, modifiers}; an action never changed uses its default (Alt+E, Alt+R, Alt+B). Every
// read goes to the user defaults; nothing is cached. Main thread.
class TarveloShortcutPreferences {
public:
    // Trims white space and line breaks; a single character is upper-cased.
    static QString normalizeKey(const QString& key);
    // The X11 keysym of an already normalised key from the 47 accepted ones (A–Z, 0–9 and
    // , . / ; ' [ ] \ - = `), or none.
    static std::optional<quint32> keyCodeForKey(const QString& key);
    // Lower-cased, known names only, each once, in the canonical order.
    static QStringList normalizeModifiers(const QStringList& names);
    static quint32 modifierMask(const QStringList& names);
    static QString displayString(const QString& key, const QStringList& names);
    static TarveloShortcut makeShortcut(const QString& key, const QStringList& modifiers);
    // `stored` when it is a readable {key, modifiers} with a known key and at least one
    // known modifier, else `fallback`.
    static TarveloShortcut storedShortcut(const QVariant& stored, const TarveloShortcut& fallback);
    static QString defaultsKey(TarveloShortcutAction action);

    static TarveloShortcut loadShortcut(const platform::UserDefaults& defaults,
                                        TarveloShortcutAction action);
    static std::optional<TarveloShortcutAction>
    conflictingAction(const platform::UserDefaults& defaults, const TarveloShortcut& shortcut,
                      TarveloShortcutAction action);
    // The shortcut to register, or why not: the key first, then the modifiers, then
    // another action holding the same combination.
    static std::variant<TarveloShortcut, ShortcutError>
    validateShortcut(const platform::UserDefaults& defaults, TarveloShortcutAction action,
                     const QString& key, const QStringList& modifiers);
    // Writes the user default, then posts tarvelo.shortcutsChanged.
    static void storeShortcut(platform::UserDefaults& defaults,
                              platform::NotificationCenter& center, const TarveloShortcut& shortcut,
                              TarveloShortcutAction action);

    // The shortcut as the channel carries it, with the action's name and title.
    static capture_native::protocol::ShortcutMessage
    shortcutMessage(TarveloShortcutAction action, const TarveloShortcut& shortcut);
    // The three maps in the order capture, review, wordBook.
    static QVariantList shortcutMaps(const platform::UserDefaults& defaults);
};

} // namespace tarvelo::host
