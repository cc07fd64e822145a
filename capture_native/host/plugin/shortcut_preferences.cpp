/*
 * Turns a key and a list of modifier names into one shortcut value, keeps it in the user defaults
 * and reads it back. Raw input goes through normalizeKey and normalizeModifiers, and makeShortcut
 * derives the keysym, the mask and the label from that result, so the parts agree with one
 * another. Stored values take the same path through loadShortcut, with the action's default in
 * place of anything unreadable. To change a shortcut, call validateShortcut first and pass its
 * result to storeShortcut, which checks nothing itself.
 */
#include "capture_native/host/plugin/shortcut_preferences.h"

#include "capture_native/host/plugin/host_notifications.h"

#include <algorithm>

namespace tarvelo::host {
namespace {

struct Modifier {
    const char* name;
    quint32 mask; // X11: Control, Mod1, Shift, Mod4
    const char* label;
};

// The row order is the canonical modifier order: the functions below walk this table and not their
// input. Moving a row changes the stored lists and the labels. The masks are separate bits, so
// they combine with OR.
constexpr std::array<Modifier, 4> kModifiers{{
    {"control", 0x04, "Ctrl"},
    {"option", 0x08, "Alt"},
    {"shift", 0x01, "Shift"},
    {"command", 0x40, "Super"},
}};

// Besides letters and digits; each one's keysym is its Latin-1 code.
const QString kPunctuationKeys = QStringLiteral(",./;'[]\\-=`");

// Accepts the list as storeShortcut writes it or as a generic variant list. One element that is
// not a string rejects the whole list; the empty result then makes storedShortcut use its
// fallback.
QStringList stringsOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList strings;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return {};
        strings << element.toString();
    }
    return strings;
}

// The key must be one that keyCodeForKey accepts, since loadShortcut passes it to makeShortcut
// without a check.
QString defaultKey(TarveloShortcutAction action) {
    switch (action) {
    case TarveloShortcutAction::Capture:
        return QStringLiteral("E");
    case TarveloShortcutAction::Review:
        return QStringLiteral("R");
    case TarveloShortcutAction::WordBook:
        return QStringLiteral("B");
    }
    return {};
}

} // namespace

QString title(TarveloShortcutAction action) {
    switch (action) {
    case TarveloShortcutAction::Capture:
        return QStringLiteral("Capture");
    case TarveloShortcutAction::Review:
        return QStringLiteral("Review");
    case TarveloShortcutAction::WordBook:
        return QStringLiteral("Word Book");
    }
    return {};
}

QString description(TarveloShortcutAction action) {
    switch (action) {
    case TarveloShortcutAction::Capture:
        return QStringLiteral("Capture the word under the pointer");
    case TarveloShortcutAction::Review:
        return QStringLiteral("Open Review");
    case TarveloShortcutAction::WordBook:
        return QStringLiteral("Open the Word Book");
    }
    return {};
}

// Capture gives 1, Review 2 and WordBook 3. The ids follow the array order, so reordering
// kShortcutActions renumbers them.
quint32 hotKeyId(TarveloShortcutAction action) {
    return quint32(std::find(kShortcutActions.begin(), kShortcutActions.end(), action) -
                   kShortcutActions.begin()) +
           1;
}

QString ShortcutError::description() const {
    switch (kind) {
    case Kind::UnsupportedKey:
        return QStringLiteral("The key '%1' is not supported for a global shortcut.").arg(payload);
    case Kind::Conflict:
        return QStringLiteral("That shortcut is already used by %1.").arg(payload);
    case Kind::MissingModifier:
        return QStringLiteral("Use at least one modifier key.");
    }
    return {};
}

// A longer text keeps its case and is turned down later by keyCodeForKey, which takes exactly one
// character: " e\n" becomes "E", while "Tab" stays "Tab" and has no keysym.
QString TarveloShortcutPreferences::normalizeKey(const QString& key) {
    const QString trimmed = key.trimmed();
    return trimmed.size() == 1 ? trimmed.toUpper() : trimmed;
}

std::optional<quint32> TarveloShortcutPreferences::keyCodeForKey(const QString& key) {
    if (key.size() != 1)
        return std::nullopt;
    const QChar c = key.at(0);
    // A letter's keysym is that of the unshifted key, so "E" gives 0x65, the code of 'e'. A
    // lower-case letter matches no branch, which is why callers normalise first.
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return quint32(c.toLower().unicode());
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || kPunctuationKeys.contains(c))
        return quint32(c.unicode());
    return std::nullopt;
}

QStringList TarveloShortcutPreferences::normalizeModifiers(const QStringList& names) {
    QStringList lowered;
    for (const QString& name : names)
        lowered << name.toLower();
    QStringList result;
    // Walking the table instead of the input sorts the names and drops duplicates and unknown ones
    // in one pass: {"Shift", "CONTROL", "shift", "fn"} becomes {"control", "shift"}.
    for (const Modifier& modifier : kModifiers) {
        if (lowered.contains(QLatin1String(modifier.name)))
            result << QLatin1String(modifier.name);
    }
    return result;
}

// The comparison is case-sensitive, so the names must already be normalised. {"option", "shift"}
// gives 0x08 | 0x01 = 0x09; an empty list gives 0.
quint32 TarveloShortcutPreferences::modifierMask(const QStringList& names) {
    quint32 mask = 0;
    for (const Modifier& modifier : kModifiers) {
        if (names.contains(QLatin1String(modifier.name)))
            mask |= modifier.mask;
    }
    return mask;
}

// {"option", "control"} with "E" gives "Ctrl+Alt+E"; without modifiers the key stands alone.
QString TarveloShortcutPreferences::displayString(const QString& key, const QStringList& names) {
    QStringList parts;
    for (const Modifier& modifier : kModifiers) {
        if (names.contains(QLatin1String(modifier.name)))
            parts << QLatin1String(modifier.label);
    }
    parts << key;
    return parts.join(QLatin1Char('+'));
}

TarveloShortcut TarveloShortcutPreferences::makeShortcut(const QString& key,
                                                         const QStringList& modifiers) {
    const QString k = normalizeKey(key);
    const QStringList m = normalizeModifiers(modifiers);
    // This cannot report a bad key: one without a keysym gets that of 'e', while the key and the
    // label keep the given text. Callers with outside input therefore check keyCodeForKey
    // beforehand.
    return {k, keyCodeForKey(k).value_or('e'), m, modifierMask(m), displayString(k, m)};
}

TarveloShortcut TarveloShortcutPreferences::storedShortcut(const QVariant& stored,
                                                           const TarveloShortcut& fallback) {
    if (stored.typeId() != QMetaType::QVariantMap)
        return fallback;
    const QVariantMap map = stored.toMap();
    const QVariant key = map.value(QStringLiteral("key"));
    // The key is normalised before the test, so a stored "e" is as good as "E".
    if (key.typeId() != QMetaType::QString || !keyCodeForKey(normalizeKey(key.toString())))
        return fallback;
    const QStringList modifiers = stringsOf(map.value(QStringLiteral("modifiers")));
    // Tested after normalising: a list holding only unknown names counts as having no modifier.
    // The fallback replaces the whole shortcut, never just the bad half.
    if (normalizeModifiers(modifiers).isEmpty())
        return fallback;
    return makeShortcut(key.toString(), modifiers);
}

QString TarveloShortcutPreferences::defaultsKey(TarveloShortcutAction action) {
    return QStringLiteral("tarvelo.shortcut.") +
           capture_native::protocol::shortcutActionName(action);
}

TarveloShortcut TarveloShortcutPreferences::loadShortcut(const platform::UserDefaults& defaults,
                                                         TarveloShortcutAction action) {
    const TarveloShortcut fallback = makeShortcut(defaultKey(action), {QStringLiteral("option")});
    return storedShortcut(defaults.value(defaultsKey(action)), fallback);
}

std::optional<TarveloShortcutAction>
TarveloShortcutPreferences::conflictingAction(const platform::UserDefaults& defaults,
                                              const TarveloShortcut& shortcut,
                                              TarveloShortcutAction action) {
    for (TarveloShortcutAction other : kShortcutActions) {
        // An action may keep its own combination, so saving an unchanged shortcut is no conflict.
        if (other == action)
            continue;
        const TarveloShortcut held = loadShortcut(defaults, other);
        // Keysym and mask decide, not the text. An action never changed still holds its default:
        // giving Review Alt+E (0x65, mask 0x08) conflicts with Capture until Capture is moved
        // elsewhere.
        if (held.keyCode == shortcut.keyCode && held.modifierMask == shortcut.modifierMask)
            return other;
    }
    return std::nullopt;
}

std::variant<TarveloShortcut, ShortcutError>
TarveloShortcutPreferences::validateShortcut(const platform::UserDefaults& defaults,
                                             TarveloShortcutAction action, const QString& key,
                                             const QStringList& modifiers) {
    // This has to come before makeShortcut, which would turn an unknown key into the keysym of
    // 'e'. The error carries the key as the caller typed it, not the normalised form.
    if (!keyCodeForKey(normalizeKey(key)))
        return ShortcutError{ShortcutError::Kind::UnsupportedKey, key};
    const TarveloShortcut shortcut = makeShortcut(key, modifiers);
    if (shortcut.modifiers.isEmpty())
        return ShortcutError{ShortcutError::Kind::MissingModifier, {}};
    if (const std::optional<TarveloShortcutAction> other =
            conflictingAction(defaults, shortcut, action))
        return ShortcutError{ShortcutError::Kind::Conflict, title(*other)};
    return shortcut;
}

void TarveloShortcutPreferences::storeShortcut(platform::UserDefaults& defaults,
                                               platform::NotificationCenter& center,
                                               const TarveloShortcut& shortcut,
                                               TarveloShortcutAction action) {
    // Only the key and the modifier names are stored; loadShortcut derives the rest again. The
    // write comes before the post so that an observer that reads the defaults at once finds the
    // new shortcut.
    defaults.setValue(defaultsKey(action),
                      QVariantMap{{QStringLiteral("key"), shortcut.key},
                                  {QStringLiteral("modifiers"), shortcut.modifiers}});
    center.post(kShortcutsChangedNotification);
}

capture_native::protocol::ShortcutMessage
TarveloShortcutPreferences::shortcutMessage(TarveloShortcutAction action,
                                            const TarveloShortcut& shortcut) {
    return {capture_native::protocol::shortcutActionName(action), title(action), shortcut.key,
            shortcut.modifiers, shortcut.display};
}

QVariantList TarveloShortcutPreferences::shortcutMaps(const platform::UserDefaults& defaults) {
    QVariantList maps;
    for (TarveloShortcutAction action : kShortcutActions)
        maps << shortcutMessage(action, loadShortcut(defaults, action)).toMap();
    return maps;
}

} // namespace tarvelo::host
