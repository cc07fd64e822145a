/*
 * Talks to the settings portal over D-Bus without waiting for it. subscribe() covers later changes
 * and read() the present value, so a caller that wants both makes both calls. read() unwraps the
 * value before handing it on, while a subscribed slot gets the signal's value as it was sent.
 */
#include "platform/desktop_settings/desktop_settings_portal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace tarvelo::platform::desktop_settings {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

void subscribe(QDBusConnection& bus, QObject* receiver, const char* slot) {
    // The slot's argument type must be known before the connection can match it.
    qRegisterMetaType<QDBusVariant>();
    // "ssv" means two strings and a variant, the same three arguments the slot takes.
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"),
                QStringLiteral("ssv"), receiver, slot);
}

void read(QDBusConnection& bus, QObject* context, const QString& settingsNamespace,
          const QString& key, std::function<void(const QVariant&)> take) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                       kSettingsInterface, QStringLiteral("Read"));
    call << settingsNamespace << key;
    // Owned by `context`: if that is destroyed before the answer comes, the watcher goes too and
    // `take` is not called.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [take = std::move(take)](QDBusPendingCallWatcher* finished) {
                         // The watcher is still emitting its signal here, so it must not be
                         // deleted at once.
                         finished->deleteLater();
                         QDBusPendingReply<QDBusVariant> reply = *finished;
                         if (!reply.isError())
                             take(unwrap(reply.argumentAt<0>().variant()));
                     });
}

QVariant unwrap(QVariant value) {
    // A 1 inside two variants takes two rounds to come out, and a plain 1 takes none.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        return unwrap(inner.variant());
    }
    return value;
}

} // namespace tarvelo::platform::desktop_settings
