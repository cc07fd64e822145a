#pragma once

#include <QWidget>
#include <chrono>
#include <functional>

namespace tarvelo::host_app {

// Runs `then` once on the main thread: on the event loop's turn after `window` first
// painted, or after `fallback` when it has not painted by then (a start to the tray alone).
// Work that would compete with building the first window waits for it so. Nothing runs once
// the window has gone.
void afterFirstPaint(QWidget& window, std::chrono::milliseconds fallback,
                     std::function<void()> then);

} // namespace tarvelo::host_app
