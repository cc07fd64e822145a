#pragma once

#include <QString>
#include <functional>

namespace tarvelo::host {

// The daily review reminder and one-off notifications. The plug-in has checked the
// arguments before it calls. Main thread.
class ReminderScheduler {
public:
    virtual ~ReminderScheduler() = default;
    // Asks to show notifications (alert, sound, badge); `done` runs once, on the main
    // thread, with the answer.
    virtual void requestAuthorization(std::function<void(bool granted)> done) = 0;
    // Replaces the daily reminder: hour 0–23, minute 0–59, local time.
    virtual void scheduleDaily(int hour, int minute, const QString& title, const QString& body) = 0;
    // Removes the pending daily reminder, if any.
    virtual void cancelDaily() = 0;
    virtual void showNow(const QString& title, const QString& body) = 0;
};

} // namespace tarvelo::host
