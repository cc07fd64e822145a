#pragma once

#include "platform/notifications/notification_service.h"

#include <QDBusConnection>
#include <QHash>

namespace tarvelo::platform {

// Notifications through org.freedesktop.Notifications on the session bus. Every call is
// asynchronous; "permission" means the service answers. Clicks arrive as ActionInvoked,
// taken only from the current owner of the service name and only for notifications this
// object showed. Bodies are escaped where the server reads markup.
class FreedesktopNotificationService : public NotificationService {
    Q_OBJECT
public:
    explicit FreedesktopNotificationService(QDBusConnection bus = QDBusConnection::sessionBus());

    void requestPermission(std::function<void(bool granted)> done) override;
    void show(const DesktopNotification& notification) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Shown {
        QString tag;
        QVariantMap userInfo;
    };

    // `markup`: the server reads markup in bodies.
    void notify(const DesktopNotification& notification, bool markup);

    QDBusConnection _bus;
    QHash<uint, Shown> _shown;
};

} // namespace tarvelo::platform
