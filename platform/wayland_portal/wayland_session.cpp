/*
 * Goes by the environment alone; an empty WAYLAND_DISPLAY counts as unset.
 */
#include "platform/wayland_portal/wayland_session.h"

#include <QtGlobal>

namespace tarvelo::platform {

bool waylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace tarvelo::platform
