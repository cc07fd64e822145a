/*
 * Brings shortcuts into one canonical spelling, so that comparing and displaying them does not
 * depend on how modifiers were ordered, repeated or capitalised. One modifier table drives both
 * the normalising and the labels. The built-in list decides which actions exist, and loaded
 * entries are laid over it. Failures become user-facing sentences by searching their text for
 * known codes.
 */
#include "tarvelo/src/settings/shortcut_rules.h"

#include "capture_native/protocol/error_codes.h"
#include "tarvelo_app_core/src/detached_task.h"

#include <array>
#include <utility>

namespace tarvelo::settings {
namespace {

struct ModifierName {
    const char* name;
    const char* label;
};

// The order here is the order of normalised names and of displayed labels alike.
constexpr std::array<ModifierName, 4> kModifiers{{
    {"control", "Ctrl"},
    {"option", "Alt"},
    {"shift", "Shift"},
    {"command", "Super"},
}};

TarveloShortcut builtIn(const char* action, const char* title, const char* key) {
    const QStringList modifiers{QStringLiteral("option")};
    return {QString::fromLatin1(action), QString::fromLatin1(title), QString::fromLatin1(key),
            modifiers, shortcutDisplay(QString::fromLatin1(key), modifiers)};
}

} // namespace

// Trimming comes before the length test, so " e " becomes "E", while "Space" keeps its case.
QString normalizeShortcutKey(const QString& key) {
    const QString trimmed = key.trimmed();
    return trimmed.size() == 1 ? trimmed.toUpper() : trimmed;
}

// Walking the table instead of the input gives the order and drops repeats and unknown names in
// one pass: {"Shift", "hyper", "shift", "control"} gives {"control", "shift"}. Names are not
// trimmed, so " shift" counts as unknown.
QStringList normalizeShortcutModifiers(const QStringList& modifiers) {
    QStringList lowered;
    for (const QString& name : modifiers)
        lowered << name.toLower();
    QStringList result;
    for (const ModifierName& known : kModifiers) {
        const QString name = QString::fromLatin1(known.name);
        if (lowered.contains(name))
            result << name;
    }
    return result;
}

QString shortcutDisplay(const QString& key, const QStringList& modifiers) {
    const QStringList names = normalizeShortcutModifiers(modifiers);
    QStringList parts;
    for (const ModifierName& known : kModifiers) {
        if (names.contains(QString::fromLatin1(known.name)))
            parts << QString::fromLatin1(known.label);
    }
    parts << normalizeShortcutKey(key);
    return parts.join(u'+');
}

// Lists that differ only in unknown names count as the same.
bool sameModifiers(const QStringList& a, const QStringList& b) {
    return normalizeShortcutModifiers(a) == normalizeShortcutModifiers(b);
}

QList<TarveloShortcut> builtInShortcuts() {
    return {builtIn("capture", "Capture", "E"), builtIn("review", "Review", "R"),
            builtIn("wordBook", "Word Book", "B")};
}

QList<TarveloShortcut> mergeShortcuts(const QList<TarveloShortcut>& loaded) {
    QList<TarveloShortcut> merged;
    for (const TarveloShortcut& fallback : builtInShortcuts()) {
        TarveloShortcut chosen = fallback;
        for (const TarveloShortcut& candidate : loaded) {
            if (candidate.action == fallback.action) {
                // The loaded entry is taken whole, with its own title and display text, and is not
                // normalised here.
                chosen = candidate;
                break;
            }
        }
        merged << chosen;
    }
    return merged;
}

QString shortcutErrorMessage(const std::exception_ptr& failure,
                             std::optional<capture_native::protocol::ShortcutRoute> route) {
    namespace error_code = capture_native::protocol::error_code;
    static const std::array<std::pair<QLatin1StringView, const char*>, 3> kMessages{{
        {error_code::kShortcutConflict, "Already used by another shortcut."},
        {error_code::kHotkeyUnavailable,
         "The system or another app is already using that shortcut."},
        {error_code::kMissingModifier, "Use at least one modifier key."},
    }};
    const QString text = app_core::failureReason(failure);
    // Has to come before the table, which holds the same code and would blame another app. With no
    // route the comparison is false and the table decides.
    if (route == capture_native::protocol::ShortcutRoute::Commands &&
        text.contains(error_code::kHotkeyUnavailable))
        return QStringLiteral("Your desktop doesn\u2019t let apps set global shortcuts.");
    for (const auto& [code, message] : kMessages) {
        if (text.contains(code))
            return QString::fromUtf8(message);
    }
    return QStringLiteral("Couldn’t save that shortcut.");
}

} // namespace tarvelo::settings
