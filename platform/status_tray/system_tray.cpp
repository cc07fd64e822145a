/*
 * Adapts QSystemTrayIcon to the StatusTray interface: activations become clicked(), and an empty
 * geometry, the sign that the place is unknown, becomes no value.
 */
#include "platform/status_tray/system_tray.h"

namespace tarvelo::platform {

SystemTray::SystemTray() {
    connect(&_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Trigger is a plain click and Context a request for the context menu; double and
                // middle clicks emit nothing here.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                    Q_EMIT clicked();
            });
}

bool SystemTray::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTray::show(const QIcon& icon, const QString& toolTip) {
    _icon.setIcon(icon);
    _icon.setToolTip(toolTip);
    _icon.show();
}

std::optional<QRect> SystemTray::iconGeometry() const {
    const QRect geometry = _icon.geometry();
    if (geometry.isEmpty())
        return std::nullopt;
    return geometry;
}

} // namespace tarvelo::platform
