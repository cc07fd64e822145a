#pragma once

#include "capture_native/protocol/shortcut_route.h"

#include <QLabel>
#include <QString>
#include <optional>

namespace tarvelo::shortcut_route {

using capture_native::protocol::ShortcutRoute;

// What Settings and onboarding say beside the shortcuts about how they reach Tarvelo:
// nothing where Tarvelo holds the keys itself (X11), a line where the desktop holds them
// (its GlobalShortcuts portal), and the commands to bind where the desktop gives apps no
// global shortcuts.
QString shortcutRouteNote(ShortcutRoute route);

// The note of a route as selectable, copyable text, also by keyboard, named for screen
// readers by what it says; hidden while the route is unknown or needs no note. Main thread.
class ShortcutRouteNote : public QLabel {
    Q_OBJECT
public:
    explicit ShortcutRouteNote(QWidget* parent = nullptr);

    void setRoute(std::optional<ShortcutRoute> route);
};

} // namespace tarvelo::shortcut_route
