#pragma once

namespace tarvelo::platform {

// Whether the host may capture the screen. Capture is possible when the session has an X11
// display; it is permitted once the user allowed it (request) on such a session. Main
// thread.
class ScreenCaptureAccess {
public:
    virtual ~ScreenCaptureAccess() = default;
    // Permitted now; never asks the user.
    virtual bool preflight() const = 0;
    // Records the user's consent when capture is possible; answers whether it is
    // permitted now.
    virtual bool request() = 0;
};

} // namespace tarvelo::platform
