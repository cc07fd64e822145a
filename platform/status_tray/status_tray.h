#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>
#include <optional>

namespace tarvelo::platform {

// The app's icon in the desktop's system tray. Main thread only.
class StatusTray : public QObject {
    Q_OBJECT
public:
    ~StatusTray() override = default;

    // Whether the desktop has a tray to show the icon in now.
    virtual bool isAvailable() const = 0;
    // Shows (or updates) the icon with `toolTip` as its accessible name.
    virtual void show(const QIcon& icon, const QString& toolTip) = 0;
    // The icon's place on the screen, in global coordinates; none where the tray does not
    // tell it.
    virtual std::optional<QRect> iconGeometry() const = 0;

Q_SIGNALS:
    // The user clicked the icon (either button).
    void clicked();
};

} // namespace tarvelo::platform
