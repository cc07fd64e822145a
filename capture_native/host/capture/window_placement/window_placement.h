#pragma once

#include <QRect>
#include <QWidget>

namespace tarvelo::host {

// Shows the top-level `window` at `frame` (global pixels) and raises it. The native window
// takes the frame, and with it the position and size hints a window manager places a window
// by, before it is mapped; once it is on screen, a window that the window manager put
// elsewhere all the same is moved to `frame`. Main thread.
void showAt(QWidget& window, const QRect& frame);

} // namespace tarvelo::host
