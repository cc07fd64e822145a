#pragma once

#include <QRect>
#include <QWidget>

namespace tarvelo::host {

// Shows the top-level `window` at `frame` (global pixels) and raises it. The native window
// takes the frame, and with it the position and size hints a window manager places a window
// by, before it is mapped; once it is on screen, a window that the window manager put
// elsewhere all the same is moved to `frame`. Main thread.
void showAt(QWidget& window, const QRect& frame);

// Where `window` belongs: the frame showAt or setPlacedFrame last gave it, or its geometry
// when neither did. A window manager may have Qt report another position for a while after
// mapping (openbox: the corner of the screen), so a resize or move starts from this.
QRect placedFrame(const QWidget& window);
// Keeps `frame` as where `window` belongs; the caller then moves or resizes it there.
void setPlacedFrame(QWidget& window, const QRect& frame);

} // namespace tarvelo::host
