#pragma once

namespace tarvelo::platform {

// True when the desktop session is Wayland's (WAYLAND_DISPLAY is set). An X11 display there is
// XWayland's, which shows only the windows of X11 clients, so capture goes through the desktop
// portals instead. Any thread.
bool waylandSession();

} // namespace tarvelo::platform
