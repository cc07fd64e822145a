#pragma once

#include "capture_native/protocol/shortcut_route.h"
#include "capture_native/ui/tarvelo_shortcut.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace tarvelo::settings {

using capture_native::TarveloShortcut;

// Trimmed; a one-character key upper-cased, longer keys as they are.
QString normalizeShortcutKey(const QString& key);
// Lower-cased, without repeats and unknown names, in the order control, option, shift,
// command.
QStringList normalizeShortcutModifiers(const QStringList& modifiers);
// The host's form: "Ctrl", "Alt", "Shift", "Super" in that order, then the key, joined by
// "+" ("Ctrl+Shift+E").
QString shortcutDisplay(const QString& key, const QStringList& modifiers);
bool sameModifiers(const QStringList& a, const QStringList& b);

// Capture Alt+E, Review Alt+R, Word Book Alt+B, in that order.
QList<TarveloShortcut> builtInShortcuts();
// One entry per built-in action, in the built-ins' order: the first loaded one of that
// action, else the built-in. Other actions are dropped.
QList<TarveloShortcut> mergeShortcuts(const QList<TarveloShortcut>& loaded);

// What the user reads when a shortcut could not be saved. Host failures are told apart by
// the error code inside their text; a refused key on a desktop that gives apps no global
// shortcuts (`route`) says that rather than blame another app.
QString shortcutErrorMessage(const std::exception_ptr& failure,
                             std::optional<capture_native::protocol::ShortcutRoute> route);

} // namespace tarvelo::settings
