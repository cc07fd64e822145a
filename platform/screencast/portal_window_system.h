#pragma once

#include "platform/screencast/screencast_permission.h"
#include "platform/window_capture/window_system.h"

#include <QDBusConnection>
#include <chrono>
#include <memory>

namespace tarvelo::platform {

// The window system of a Wayland session, seen through the desktop's ScreenCast portal:
// the portal shows a monitor, never the windows on it, so the one "window" is the monitor,
// and the pointer comes with its picture. pointer() starts a screencast (restored from
// `permission`'s token without a dialog when it can) and takes its newest picture and
// pointer position; screens(), windowsFrontToBack() and grabWindow() on the same thread then
// answer from that picture. The screencast stays on for 20 seconds after a capture, so that
// the next one in a run does not wait for its setup (the desktop shows that the screen is
// shared meanwhile), and ends after that. A refusal is recorded in `permission`. Call on
// worker threads (pointer() blocks for the portal when no screencast is on, a few hundred
// milliseconds); several at once are fine.
std::shared_ptr<WindowSystem>
createPortalWindowSystem(std::shared_ptr<ScreencastPermission> permission,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace tarvelo::platform
