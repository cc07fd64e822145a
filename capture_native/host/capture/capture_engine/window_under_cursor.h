#pragma once

#include "platform/window_capture/window_system.h"

#include <QSet>
#include <optional>
#include <utility>

// Finding the window under the pointer. Points and frames are in the display's global
// pixels, origin top-left, y downward.
namespace tarvelo::host {

// The first screen whose frame holds the point (left and top edges inside, right and bottom
// edges outside), else the primary screen, else none.
std::optional<platform::ScreenInfo>
screenUnderPointer(const std::vector<platform::ScreenInfo>& screens, double x, double y);

// The front-most ordinary window holding the point: viewable, not override-redirect, a
// normal or dialog window, not (nearly) transparent, larger than 1 x 1, and not one of
// Tarvelo's own windows.
std::optional<platform::WindowDescription>
windowUnderCursor(const std::vector<platform::WindowDescription>& frontToBack, double x, double y,
                  const QSet<quint32>& ownWindows);

// The point as fractions of the frame, clamped to 0..1, with the origin at the frame's
// bottom-left corner; 0 across a frame of no width, 1 up a frame of no height.
std::pair<double, double> normalizedCursor(double x, double y, const QRectF& frame);

} // namespace tarvelo::host
