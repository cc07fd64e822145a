#pragma once

#include <QCoroTask>
#include <QString>

namespace tarvelo::app_core::reminders {

// What the reminder scheduler needs of the host's notifications. Main thread; each call
// fails by throwing when the host refuses it or cannot be reached.
class RemindersGateway {
public:
    virtual ~RemindersGateway() = default;

    // Whether the user lets the app notify, asking when the system has not been told yet.
    virtual QCoro::Task<bool> requestPermission() = 0;
    virtual QCoro::Task<void> cancelReminder() = 0;
    virtual QCoro::Task<void> showImmediateNotification(QString body) = 0;
    // One daily reminder at hour:minute local time, replacing any earlier one.
    virtual QCoro::Task<void> scheduleDailyReminder(int hour, int minute) = 0;
};

} // namespace tarvelo::app_core::reminders
