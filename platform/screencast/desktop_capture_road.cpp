/*
 * Picks the portal or the X11 implementation by asking waylandSession() at each call, for the
 * window system and the access object alike, so that the two match as long as its answer stays the
 * same.
 */
#include "platform/screencast/desktop_capture_road.h"

#include "platform/screen_capture/x11_screen_capture_access.h"
#include "platform/screencast/portal_screen_capture_access.h"
#include "platform/screencast/portal_window_system.h"
#include "platform/wayland_portal/wayland_session.h"
#include "platform/window_capture/x11_window_system.h"

namespace tarvelo::platform {
namespace {

std::shared_ptr<ScreencastPermission> sharedPermission() {
    // Made at first use and then shared, so a change made through the access object reaches the
    // window system's permission too.
    static const auto permission = std::make_shared<ScreencastPermission>();
    return permission;
}

} // namespace

std::shared_ptr<WindowSystem> desktopWindowSystem() {
    if (waylandSession())
        return createPortalWindowSystem(sharedPermission());
    return createX11WindowSystem();
}

std::unique_ptr<ScreenCaptureAccess> desktopScreenCaptureAccess(UserDefaults& defaults) {
    if (waylandSession())
        return std::make_unique<PortalScreenCaptureAccess>(defaults, sharedPermission());
    return std::make_unique<X11ScreenCaptureAccess>(defaults);
}

} // namespace tarvelo::platform
