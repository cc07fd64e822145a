#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace tarvelo::platform {

// One desktop notification. `title` and `body` are plain text; `userInfo` stays in the
// process and is handed back when the user clicks the notification.
struct DesktopNotification {
    // A new notification replaces one of the same tag that is still on screen.
    QString tag;
    QString title;
    QString body;
    QVariantMap userInfo;
};

// The desktop's notification service. Main thread only.
class NotificationService : public QObject {
    Q_OBJECT
public:
    // Asks whether notifications can be shown. `done` runs once, on a later turn of the main
    // thread, with the answer; it does not run once the service is destroyed.
    virtual void requestPermission(std::function<void(bool granted)> done) = 0;
    // Fire and forget: a notification the desktop refuses is only logged.
    virtual void show(const DesktopNotification& notification) = 0;

Q_SIGNALS:
    // The user clicked a notification shown by this service or chose one of its actions.
    void activated(const QVariantMap& userInfo);
};

} // namespace tarvelo::platform
