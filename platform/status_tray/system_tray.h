#pragma once

#include "platform/status_tray/status_tray.h"

#include <QSystemTrayIcon>

namespace tarvelo::platform {

// The tray icon over QSystemTrayIcon: a StatusNotifierItem where the desktop runs a
// watcher, else an XEmbed icon docked in the tray that owns _NET_SYSTEM_TRAY_S<screen>.
class SystemTray : public StatusTray {
    Q_OBJECT
public:
    SystemTray();

    bool isAvailable() const override;
    void show(const QIcon& icon, const QString& toolTip) override;
    std::optional<QRect> iconGeometry() const override;

private:
    QSystemTrayIcon _icon;
};

} // namespace tarvelo::platform
