#pragma once

#include "capture_native/ui/capture_native.h"
#include "tarvelo_app_core/src/reminders/reminders_gateway.h"

namespace tarvelo {

// The reminder scheduler's gateway over the plug-in client. The facade outlives it.
class NativeRemindersGateway : public app_core::reminders::RemindersGateway {
public:
    explicit NativeRemindersGateway(capture_native::CaptureNative& facade)
        : _facade(facade) {}

    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<void> cancelReminder() override;
    QCoro::Task<void> showImmediateNotification(QString body) override;
    QCoro::Task<void> scheduleDailyReminder(int hour, int minute) override;

private:
    capture_native::CaptureNative& _facade;
};

} // namespace tarvelo
