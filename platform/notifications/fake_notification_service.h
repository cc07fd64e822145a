#pragma once

#include "platform/notifications/notification_service.h"

#include <QList>
#include <QTimer>

namespace tarvelo::platform {

// For tests: keeps what was shown; `granted` is the permission answer.
class FakeNotificationService : public NotificationService {
public:
    void requestPermission(std::function<void(bool granted)> done) override {
        QTimer::singleShot(0, this, [this, done = std::move(done)] { done(granted); });
    }
    void show(const DesktopNotification& notification) override { shown.append(notification); }

    // The user clicks the notification shown `index`-th.
    void click(qsizetype index) { Q_EMIT activated(shown.at(index).userInfo); }

    bool granted = true;
    QList<DesktopNotification> shown;
};

} // namespace tarvelo::platform
