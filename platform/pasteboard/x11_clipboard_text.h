#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace tarvelo::platform {

// Reads the plain text of the X11 CLIPBOARD selection over a connection of its own, in the
// first text kind its owner lists; large answers in increments (INCR) are taken too.
// Blocks the calling thread for at most `timeLimit`, so call it off the main thread: an
// owner that never answers, or answers more than `maxBytes`, yields none, like an empty
// clipboard. `display` empty means $DISPLAY. Any thread.
std::optional<QString> readX11ClipboardText(const QByteArray& display,
                                            std::chrono::milliseconds timeLimit,
                                            qsizetype maxBytes);

} // namespace tarvelo::platform
