/*
 * Keeps consent under the same user default as the X11 access, but lets a refusal recorded in the
 * shared ScreencastPermission override it.
 */
#include "platform/screencast/portal_screen_capture_access.h"

#include "platform/screen_capture/x11_screen_capture_access.h"

namespace tarvelo::platform {

PortalScreenCaptureAccess::PortalScreenCaptureAccess(
    UserDefaults& defaults, std::shared_ptr<ScreencastPermission> permission)
    : _defaults(defaults)
    , _permission(std::move(permission)) {}

bool PortalScreenCaptureAccess::preflight() const {
    return _defaults.boolValue(QLatin1String(kScreenCaptureAllowedKey)) && !_permission->refused();
}

bool PortalScreenCaptureAccess::request() {
    _defaults.setValue(QLatin1String(kScreenCaptureAllowedKey), true);
    // preflight() also looks for a refusal, so after one the stored consent alone would not do.
    _permission->allowAgain();
    return true;
}

} // namespace tarvelo::platform
