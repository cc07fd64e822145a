#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace tarvelo::testing {

// The desktop's notification server (org.freedesktop.Notifications) for tests: keeps every
// Notify it receives and can emit the signals a click or a close would. Main thread.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Received {
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id;
    };

    // Exports the server on `bus` and owns the service name there; false with the bus's
    // error when either fails.
    bool registerOn(QDBusConnection bus);
    // Undoes registerOn() on the same bus.
    void unregisterFrom(QDBusConnection bus);

    // As a click on the notification's action `actionKey` would.
    void invoke(uint id, const QString& actionKey) { Q_EMIT ActionInvoked(id, actionKey); }

    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    QList<Received> received;
    // Called with each notification once it is kept.
    std::function<void(const Received&)> onNotify;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    // Reason 3: closed by a call to CloseNotification.
    void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }
    QStringList GetCapabilities() { return capabilities; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    uint _nextId = 1;
};

} // namespace tarvelo::testing
