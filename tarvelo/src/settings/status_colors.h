#pragma once

#include <QColor>

namespace tarvelo::settings {

// The fixed status colours of the library screens.
inline QColor failureRed() {
    return QColor(0x8A, 0x2A, 0x1E);
}
inline QColor warningAmber() {
    return QColor(0xA8, 0x74, 0x1E);
}
inline QColor grantedGreen() {
    return QColor(0x5A, 0x6A, 0x48);
}
inline QColor infoSlate() {
    return QColor(0x4A, 0x5A, 0x6A);
}

} // namespace tarvelo::settings
