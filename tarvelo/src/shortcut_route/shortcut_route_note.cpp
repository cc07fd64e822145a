/*
 * Turns a shortcut route into the text shown beside the shortcuts and displays it in a label:
 * setRoute() asks shortcutRouteNote() for the note, and an empty one, as for an unknown route,
 * hides the label.
 */
#include "tarvelo/src/shortcut_route/shortcut_route_note.h"

namespace tarvelo::shortcut_route {

QString shortcutRouteNote(ShortcutRoute route) {
    switch (route) {
    case ShortcutRoute::X11Keys:
        return {};
    case ShortcutRoute::Portal:
        return QStringLiteral("Your desktop manages these shortcuts: it may ask you to confirm "
                              "them, and its keyboard settings decide the final keys.");
    case ShortcutRoute::Commands:
        return QStringLiteral("Your desktop doesn\u2019t give apps global shortcuts. In its "
                              "keyboard settings, add a custom shortcut for each command:\n"
                              "tarvelo --capture\n"
                              "tarvelo --review\n"
                              "tarvelo --word-book");
    }
    return {};
}

ShortcutRouteNote::ShortcutRouteNote(QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("shortcut-route"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // Tab reaches it, so the commands can be selected and copied by keyboard alone.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Set after the interaction flags, because that call gives a selectable label click focus
    // only, which Tab would pass over.
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void ShortcutRouteNote::setRoute(std::optional<ShortcutRoute> route) {
    const QString note = route ? shortcutRouteNote(*route) : QString();
    // Setting the same route again leaves the text and the accessible name untouched.
    if (note != text()) {
        setText(note);
        setAccessibleName(note);
    }
    setVisible(!note.isEmpty());
}

} // namespace tarvelo::shortcut_route
