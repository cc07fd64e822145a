#pragma once

#include "platform/screen_capture/screen_capture_access.h"

namespace tarvelo::platform {

// For tests: `possible` says whether a request succeeds; `granted` is the current answer.
class FakeScreenCaptureAccess : public ScreenCaptureAccess {
public:
    bool preflight() const override { return granted; }
    bool request() override {
        ++requests;
        granted = granted || possible;
        return granted;
    }

    bool possible = true;
    bool granted = false;
    int requests = 0;
};

} // namespace tarvelo::platform
