#pragma once

#include "platform/screen_capture/screen_capture_access.h"
#include "platform/user_defaults/user_defaults.h"
#include "platform/window_capture/window_system.h"

#include <memory>

namespace tarvelo::platform {

// The session decides how the screen is captured: through the ScreenCast portal in a
// Wayland session (see waylandSession), else through the X11 display. Both share the
// process's one record of the portal's permission. Main thread.
std::shared_ptr<WindowSystem> desktopWindowSystem();
// Keeps a reference to `defaults`, which must outlive it.
std::unique_ptr<ScreenCaptureAccess> desktopScreenCaptureAccess(UserDefaults& defaults);

} // namespace tarvelo::platform
