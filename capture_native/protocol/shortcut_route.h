#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace tarvelo::capture_native::protocol {

// How the host's global shortcuts reach it in this session: key grabs on the X11 display,
// the desktop's GlobalShortcuts portal (the desktop may ask to confirm them and decides the
// final keys), or neither, where the user binds the capture, Review and Word Book commands
// in the desktop's own keyboard settings. Fixed for the host's life.
enum class ShortcutRoute { X11Keys, Portal, Commands };

// "x11", "portal" or "commands": the answer of "shortcutRoute".
QString shortcutRouteName(ShortcutRoute route);
// Exact, case-sensitive; none for any other word.
std::optional<ShortcutRoute> shortcutRouteFromName(QStringView name);
// The route an answer of "shortcutRoute" names; throws ChannelParseError for anything but
// one of the three words.
ShortcutRoute shortcutRouteFromAnswer(const QVariant& answer);

} // namespace tarvelo::capture_native::protocol
