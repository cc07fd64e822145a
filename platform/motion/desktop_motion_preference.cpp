#include "platform/motion/desktop_motion_preference.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tarvelo::platform {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kEnableAnimations = QStringLiteral("enable-animations");

// The portal answers a variant, nested once more by its Read method.
QVariant unwrap(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        return unwrap(inner.variant());
    }
    return value;
}

} // namespace

DesktopMotionPreference::DesktopMotionPreference(QDBusConnection bus)
    : _bus(std::move(bus)) {
    if (!_bus.isConnected())
        return;
    qRegisterMetaType<QDBusVariant>();
    _bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"),
                 QStringLiteral("ssv"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                       kSettingsInterface, QStringLiteral("Read"));
    call << kInterfaceNamespace << kEnableAnimations;
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                QDBusPendingReply<QDBusVariant> reply = *finished;
                if (!reply.isError())
                    take(reply.argumentAt<0>().variant());
            });
}

void DesktopMotionPreference::onSettingChanged(const QString& settingsNamespace, const QString& key,
                                               const QDBusVariant& value) {
    if (settingsNamespace == kInterfaceNamespace && key == kEnableAnimations)
        take(value.variant());
}

void DesktopMotionPreference::take(const QVariant& enableAnimations) {
    const QVariant value = unwrap(enableAnimations);
    // Only a clear "false" turns animations off.
    const bool reduce = value.userType() == QMetaType::Bool && !value.toBool();
    if (reduce == _reduceMotion)
        return;
    _reduceMotion = reduce;
    Q_EMIT changed();
}

} // namespace tarvelo::platform
