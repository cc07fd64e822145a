/*
 * Stands in for the desktop's notification service on a D-Bus connection: once registered, it
 * answers each Notify with an id and keeps the call in a list that tests read directly or follow
 * through a callback.
 */
#include "tests/support/fake_notification_server.h"

namespace tarvelo::testing {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

bool FakeNotificationServer::registerOn(QDBusConnection bus) {
    // The object is exported before the name is claimed, so a client that waits for the name finds
    // the object already there.
    return bus.registerObject(
               kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           bus.registerService(kService);
}

void FakeNotificationServer::unregisterFrom(QDBusConnection bus) {
    bus.unregisterObject(kPath);
    bus.unregisterService(kService);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body,
                                    const QStringList& actions, const QVariantMap& hints,
                                    int expireTimeout) {
    Q_UNUSED(appIcon);
    Q_UNUSED(expireTimeout);
    // A replacement keeps its id and uses up no new one: replacesId 0, 1, 0 on a new server answer
    // 1, 1, 2.
    const uint id = replacesId != 0 ? replacesId : _nextId++;
    received.append({appName, replacesId, summary, body, actions, hints, id});
    if (onNotify)
        onNotify(received.last());
    return id;
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                     QString& specVersion) {
    vendor = QStringLiteral("Tarvelo tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notification-server");
}

} // namespace tarvelo::testing
