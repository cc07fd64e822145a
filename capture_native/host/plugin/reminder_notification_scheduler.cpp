/*
 * Keeps one daily reminder and shows it as a desktop notification when its trigger fires. The
 * reminder lives in the stored defaults, in _daily and in the armed trigger; scheduling and
 * cancelling change all three together, and construction rebuilds the last two from the first, so
 * a reminder survives a restart. Activating a notification leads the other way: its user info
 * names a surface, which is posted to the notification centre.
 */
#include "capture_native/host/plugin/reminder_notification_scheduler.h"

#include "capture_native/host/plugin/host_notifications.h"
#include "platform/notifications/freedesktop_notification_service.h"

#include <QDebug>

namespace tarvelo::host {
namespace {

// Names both the stored reminder and its notification; with another value, a reminder stored
// earlier would no longer be found.
const QString kDailyReview = QStringLiteral("tarvelo.dailyReview");
const QString kConfirmation = QStringLiteral("tarvelo.reminderConfirmation");
const QString kSurface = QStringLiteral("surface");
const QString kHour = QStringLiteral("hour");
const QString kMinute = QStringLiteral("minute");
const QString kTitle = QStringLiteral("title");
const QString kBody = QStringLiteral("body");

// Goes out with both notifications and is read back by openSurface.
const QVariantMap kOpensReview{{kSurface, QStringLiteral("review")}};

std::optional<int> storedInt(const QVariantMap& stored, const QString& key, int last) {
    bool ok = false;
    // A missing or unreadable number clears `ok`, so an absent hour is not taken for midnight.
    // `last` itself is allowed.
    const int value = stored.value(key).toInt(&ok);
    if (!ok || value < 0 || value > last)
        return std::nullopt;
    return value;
}

} // namespace

ReminderNotificationScheduler::ReminderNotificationScheduler(
    std::unique_ptr<platform::NotificationService> service, platform::UserDefaults& defaults,
    platform::NotificationCenter& center, DailyTrigger::Clock clock)
    : _service(std::move(service))
    , _defaults(defaults)
    , _center(center)
    , _trigger(std::move(clock)) {
    connect(_service.get(), &platform::NotificationService::activated, this,
            &ReminderNotificationScheduler::openSurface);
    connect(&_trigger, &DailyTrigger::fired, this, &ReminderNotificationScheduler::fireDaily);
    // Comes after the connections, so the trigger is not armed before its firing has a receiver.
    restoreDaily();
}

void ReminderNotificationScheduler::requestAuthorization(std::function<void(bool granted)> done) {
    _service->requestPermission(std::move(done));
}

void ReminderNotificationScheduler::scheduleDaily(int hour, int minute, const QString& title,
                                                  const QString& body) {
    const QTime time(hour, minute);
    // 24:00 or 9:60 is refused before anything changes, so an earlier reminder stays in force.
    if (!time.isValid())
        return;
    _defaults.setValue(
        kDailyReview,
        QVariantMap{{kHour, hour}, {kMinute, minute}, {kTitle, title}, {kBody, body}});
    _daily = Daily{time, title, body};
    _trigger.arm(time);
}

void ReminderNotificationScheduler::cancelDaily() {
    // Without this the next start would restore the cancelled reminder.
    _defaults.remove(kDailyReview);
    _daily.reset();
    _trigger.disarm();
}

void ReminderNotificationScheduler::showNow(const QString& title, const QString& body) {
    // Carries its own name, apart from the daily reminder's, and leaves _daily and the trigger
    // alone.
    _service->show({kConfirmation, title, body, kOpensReview});
}

void ReminderNotificationScheduler::restoreDaily() {
    const QVariant value = _defaults.value(kDailyReview);
    // Nothing stored simply means no reminder, so it passes without the warning below.
    if (!value.isValid())
        return;
    const QVariantMap stored = value.toMap();
    const std::optional<int> hour = storedInt(stored, kHour, 23);
    const std::optional<int> minute = storedInt(stored, kMinute, 59);
    const QVariant title = stored.value(kTitle);
    const QVariant body = stored.value(kBody);
    // One bad field rejects the whole reminder. The types are checked because toString would turn
    // a missing title into an empty one.
    if (!hour || !minute || title.typeId() != QMetaType::QString ||
        body.typeId() != QMetaType::QString) {
        qWarning().noquote() << "Tarvelo: the stored daily reminder is unreadable; none is set";
        return;
    }
    // The bounds given to storedInt keep this time valid.
    _daily = Daily{QTime(*hour, *minute), title.toString(), body.toString()};
    _trigger.arm(_daily->time);
}

void ReminderNotificationScheduler::fireDaily() {
    if (_daily)
        _service->show({kDailyReview, _daily->title, _daily->body, kOpensReview});
}

void ReminderNotificationScheduler::openSurface(const QVariantMap& userInfo) {
    // A missing surface, or one that is not a string, opens the review.
    const QVariant surface = userInfo.value(kSurface);
    postSurfaceRequest(_center, surface.typeId() == QMetaType::QString ? surface.toString()
                                                                       : QStringLiteral("review"));
}

std::unique_ptr<ReminderNotificationScheduler>
desktopReminderScheduler(platform::UserDefaults& defaults) {
    return std::make_unique<ReminderNotificationScheduler>(
        std::make_unique<platform::FreedesktopNotificationService>(), defaults,
        platform::NotificationCenter::defaultCenter());
}

} // namespace tarvelo::host
