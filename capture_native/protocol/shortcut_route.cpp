/*
 * Links the shortcut routes to their wire words through one table and reads a route from the
 * host's answer. The lookup by name reports an unknown word as none, and the reader of the answer
 * turns that into an exception.
 */
#include "capture_native/protocol/shortcut_route.h"

#include "capture_native/protocol/channel_map_reader.h"
#include "capture_native/protocol/wire_words.h"

namespace tarvelo::capture_native::protocol {
namespace {

constexpr WireWords<ShortcutRoute, 3> kRoutes{{
    {ShortcutRoute::X11Keys, "x11"},
    {ShortcutRoute::Portal, "portal"},
    {ShortcutRoute::Commands, "commands"},
}};

} // namespace

QString shortcutRouteName(ShortcutRoute route) {
    return wordOf(kRoutes, route);
}

std::optional<ShortcutRoute> shortcutRouteFromName(QStringView name) {
    return valueOf(kRoutes, name);
}

ShortcutRoute shortcutRouteFromAnswer(const QVariant& answer) {
    // The type is tested first because toString would also turn a number or a boolean into text. A
    // null answer has no string type either, so it yields no route and throws below.
    const std::optional<ShortcutRoute> route = answer.typeId() == QMetaType::QString
                                                   ? shortcutRouteFromName(answer.toString())
                                                   : std::nullopt;
    if (!route)
        throw ChannelParseError("shortcutRoute answered no known route");
    return *route;
}

} // namespace tarvelo::capture_native::protocol
