#pragma once

#include "platform/motion/motion_preference.h"

#include <QDBusConnection>
#include <QDBusVariant>

namespace tarvelo::platform {

// Follows the desktop's "enable-animations" (org.gnome.desktop.interface) through the
// settings portal: read without blocking, kept up to date from its SettingChanged signal.
// Animations stay on until the portal says otherwise, and where it is missing.
class DesktopMotionPreference : public MotionPreference {
    Q_OBJECT
public:
    explicit DesktopMotionPreference(QDBusConnection bus = QDBusConnection::sessionBus());

    bool reduceMotion() const override { return _reduceMotion; }

private Q_SLOTS:
    void onSettingChanged(const QString& settingsNamespace, const QString& key,
                          const QDBusVariant& value);

private:
    void take(const QVariant& enableAnimations);

    QDBusConnection _bus;
    bool _reduceMotion = false;
};

} // namespace tarvelo::platform
