#pragma once

#include "platform/window_capture/window_system.h"

#include <QByteArray>
#include <memory>

namespace tarvelo::platform {

// The window system of an X11 display reached through xcb: the one named by `display`, or
// by DISPLAY when it is empty. Keeps one connection for its life; when the display cannot
// be reached every call answers its failure. Monitors come from RandR; windows from the
// window manager's stacking list, else the root's children; images from the compositor's
// copy of the window when one runs, else from the screen.
std::shared_ptr<WindowSystem> createX11WindowSystem(const QByteArray& display = {});

} // namespace tarvelo::platform
