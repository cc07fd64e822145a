/*
 * Keeps one flag in step with the desktop's animation setting. The first read and later change
 * signals both end in take(), which unwraps the value, compares it with the flag and emits only on
 * a difference.
 */
#include "platform/motion/desktop_motion_preference.h"

#include "platform/desktop_settings/desktop_settings_portal.h"

namespace tarvelo::platform {
namespace {

const QString kInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kEnableAnimations = QStringLiteral("enable-animations");

} // namespace

DesktopMotionPreference::DesktopMotionPreference(QDBusConnection bus)
    : _bus(std::move(bus)) {
    if (!_bus.isConnected())
        return;
    // Subscribing before reading leaves no gap in which a change could go unnoticed.
    desktop_settings::subscribe(_bus, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    desktop_settings::read(_bus, this, kInterfaceNamespace, kEnableAnimations,
                           [this](const QVariant& value) { take(value); });
}

void DesktopMotionPreference::onSettingChanged(const QString& settingsNamespace, const QString& key,
                                               const QDBusVariant& value) {
    if (settingsNamespace == kInterfaceNamespace && key == kEnableAnimations)
        take(value.variant());
}

void DesktopMotionPreference::take(const QVariant& enableAnimations) {
    const QVariant value = desktop_settings::unwrap(enableAnimations);
    // Only a clear "false" turns animations off.
    const bool reduce = value.userType() == QMetaType::Bool && !value.toBool();
    // A missing or non-boolean value gives false, the starting state, so a failed first read emits
    // nothing.
    if (reduce == _reduceMotion)
        return;
    _reduceMotion = reduce;
    Q_EMIT changed();
}

} // namespace tarvelo::platform
