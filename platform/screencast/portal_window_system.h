#pragma once

#include "platform/screencast/screencast_permission.h"
#include "platform/window_capture/window_system.h"

#include <QDBusConnection>
#include <chrono>
#include <memory>

namespace tarvelo::platform {

// The window system of a Wayland session, seen through the desktop's ScreenCast portal:
// the portal shows a monitor, never the windows on it, so the one "window" is the monitor,
// and the pointer comes with its picture. pointer() starts a short screencast (restored
// from `permission`'s token without a dialog when it can), takes one frame and the pointer
// position from it and closes the screencast; screens(), windowsFrontToBack() and
// grabWindow() on the same thread then answer from that frame. A screencast kept open
// between captures would keep the desktop's screen-sharing indicator lit all the while.
// A refusal is recorded in `permission`. Call on worker threads (each call blocks for the
// portal, a few hundred milliseconds); several at once are fine.
std::shared_ptr<WindowSystem>
createPortalWindowSystem(std::shared_ptr<ScreencastPermission> permission,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace tarvelo::platform
