#pragma once

#include "tarvelo/src/surface_hosts/hide_timer.h"

namespace tarvelo {

// A clock the test moves on itself with advance().
class FakeHideTimer : public HideTimer {
public:
    void start(std::chrono::milliseconds after, std::function<void()> expired) override {
        _left = after;
        _expired = std::move(expired);
    }
    void stop() override { _left.reset(); }
    std::optional<std::chrono::milliseconds> remaining() const override { return _left; }

    // Lets `elapsed` pass; what was started expires once its time has run out.
    void advance(std::chrono::milliseconds elapsed) {
        if (!_left)
            return;
        if (elapsed < *_left) {
            *_left -= elapsed;
            return;
        }
        _left.reset();
        const std::function<void()> expired = std::move(_expired);
        if (expired)
            expired();
    }

private:
    std::optional<std::chrono::milliseconds> _left;
    std::function<void()> _expired;
};

} // namespace tarvelo
