#pragma once

#include "capture_native/ui/capture_native.h"

namespace tarvelo::capture_native {

// What the reminder scheduler needs of the host's notifications: permission and
// cancellation here, the reminder itself through facade().
class NativeRemindersGateway {
public:
    explicit NativeRemindersGateway(CaptureNative& facade)
        : _facade(facade) {}

    QCoro::Task<bool> requestPermission() { return _facade.requestNotificationPermission(); }
    QCoro::Task<void> cancelReminder() { return _facade.cancelReminder(); }
    CaptureNative& facade() const { return _facade; }

private:
    CaptureNative& _facade;
};

} // namespace tarvelo::capture_native
