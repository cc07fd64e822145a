#pragma once

#include "capture_native/host/plugin/daily_trigger.h"
#include "capture_native/host/plugin/reminder_scheduler.h"
#include "platform/notification_center/notification_center.h"
#include "platform/notifications/notification_service.h"
#include "platform/user_defaults/user_defaults.h"

#include <QObject>
#include <memory>

namespace tarvelo::host {

// The daily review reminder and the confirmation, as desktop notifications. The host keeps
// the daily trigger itself: the pending reminder is stored in the user defaults under
// "tarvelo.dailyReview" and armed again when the scheduler is created, so it fires while
// the host runs. A click on either notification posts tarvelo.showSurface. Main thread;
// `defaults` and `center` must outlive it.
class ReminderNotificationScheduler : public QObject, public ReminderScheduler {
    Q_OBJECT
public:
    ReminderNotificationScheduler(std::unique_ptr<platform::NotificationService> service,
                                  platform::UserDefaults& defaults,
                                  platform::NotificationCenter& center,
                                  DailyTrigger::Clock clock = &QDateTime::currentDateTime);

    void requestAuthorization(std::function<void(bool granted)> done) override;
    void scheduleDaily(int hour, int minute, const QString& title, const QString& body) override;
    void cancelDaily() override;
    void showNow(const QString& title, const QString& body) override;

private:
    struct Daily {
        QTime time;
        QString title;
        QString body;
    };

    void restoreDaily();
    void fireDaily();
    void openSurface(const QVariantMap& userInfo);

    std::unique_ptr<platform::NotificationService> _service;
    platform::UserDefaults& _defaults;
    platform::NotificationCenter& _center;
    DailyTrigger _trigger;
    std::optional<Daily> _daily;
};

// The scheduler of a desktop session: notifications on the session bus, the shared
// notification center.
std::unique_ptr<ReminderNotificationScheduler>
desktopReminderScheduler(platform::UserDefaults& defaults);

} // namespace tarvelo::host
