#pragma once

#include "platform/screen_capture/screen_capture_access.h"
#include "platform/screencast/screencast_permission.h"
#include "platform/user_defaults/user_defaults.h"

#include <memory>

namespace tarvelo::platform {

// Capture in a Wayland session goes through the desktop's ScreenCast portal, which asks the
// user itself on the first capture. Permitted once the user allowed capture here (the user
// default "tarvelo.screenCaptureAllowed") unless the desktop's dialog was refused since;
// request() allows it again, so the next capture shows the desktop's dialog. Keeps a
// reference to `defaults`, which must outlive it. Main thread.
class PortalScreenCaptureAccess : public ScreenCaptureAccess {
public:
    PortalScreenCaptureAccess(UserDefaults& defaults,
                              std::shared_ptr<ScreencastPermission> permission);

    bool preflight() const override;
    bool request() override;

private:
    UserDefaults& _defaults;
    std::shared_ptr<ScreencastPermission> _permission;
};

} // namespace tarvelo::platform
