/*
 * Forwards each reminder call to the plug-in facade and waits for it there, so a result or an
 * exception from the facade reaches whoever awaits the gateway's task.
 */
#include "tarvelo/src/capture_flow/native_reminders_gateway.h"

namespace tarvelo {

QCoro::Task<bool> NativeRemindersGateway::requestPermission() {
    co_return co_await _facade.requestNotificationPermission();
}

QCoro::Task<void> NativeRemindersGateway::cancelReminder() {
    co_await _facade.cancelReminder();
}

QCoro::Task<void> NativeRemindersGateway::showImmediateNotification(QString body) {
    co_await _facade.showImmediateNotification(body);
}

QCoro::Task<void> NativeRemindersGateway::scheduleDailyReminder(int hour, int minute) {
    co_await _facade.scheduleDailyReminder(hour, minute);
}

} // namespace tarvelo
