#pragma once

#include <QKeyEvent>

namespace tarvelo {

// Escape, or W with Ctrl held: the keys that close a dialog or a library surface.
inline bool isCloseKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_Escape)
        return modifiers == Qt::NoModifier;
    return event.key() == Qt::Key_W && modifiers == Qt::ControlModifier;
}

} // namespace tarvelo
