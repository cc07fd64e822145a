#pragma once

#include <QSet>
#include <QtGlobal>

namespace tarvelo::host {

// Tarvelo's own top-level windows (overlay, loading indicator, tray panel), which a capture
// never takes for the window under the pointer. Register a window's X11 id (QWindow::winId)
// once it exists and unregister it before it is destroyed. Any thread.
void registerOwnWindow(quint32 windowId);
void unregisterOwnWindow(quint32 windowId);
QSet<quint32> ownWindowIds();

} // namespace tarvelo::host
