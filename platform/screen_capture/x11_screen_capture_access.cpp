/*
 * Combines a stored consent with a live probe of the X11 display. Nothing about the display is
 * cached: each probe opens a new connection.
 */
#include "platform/screen_capture/x11_screen_capture_access.h"

#include <xcb/xcb.h>

namespace tarvelo::platform {

bool x11DisplayReachable(const QByteArray& display) {
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    // xcb_connect returns an object even when it fails, so the error must be asked for, and the
    // disconnect is needed either way.
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

X11ScreenCaptureAccess::X11ScreenCaptureAccess(UserDefaults& defaults, QByteArray display)
    : _defaults(defaults)
    , _display(std::move(display)) {}

bool X11ScreenCaptureAccess::preflight() const {
    // Consent comes first, so without it no connection is made.
    return _defaults.boolValue(QLatin1String(kScreenCaptureAllowedKey)) &&
           x11DisplayReachable(_display);
}

bool X11ScreenCaptureAccess::request() {
    if (!x11DisplayReachable(_display))
        return false;
    _defaults.setValue(QLatin1String(kScreenCaptureAllowedKey), true);
    return true;
}

} // namespace tarvelo::platform
