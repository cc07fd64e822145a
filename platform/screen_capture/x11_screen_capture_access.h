#pragma once

#include "platform/screen_capture/screen_capture_access.h"
#include "platform/user_defaults/user_defaults.h"

#include <QByteArray>

namespace tarvelo::platform {

inline constexpr char kScreenCaptureAllowedKey[] = "tarvelo.screenCaptureAllowed";

// True when an X11 display is reachable through xcb: the one named by `display`, or by
// DISPLAY when it is empty. Connects and disconnects at once; a few milliseconds.
bool x11DisplayReachable(const QByteArray& display = {});

// Capture is possible where an X11 display answers (not under Wayland without XWayland);
// the consent lives in the user default "tarvelo.screenCaptureAllowed". Keeps a reference
// to `defaults`, which must outlive it.
class X11ScreenCaptureAccess : public ScreenCaptureAccess {
public:
    explicit X11ScreenCaptureAccess(UserDefaults& defaults, QByteArray display = {});

    bool preflight() const override;
    bool request() override;

private:
    UserDefaults& _defaults;
    QByteArray _display;
};

} // namespace tarvelo::platform
