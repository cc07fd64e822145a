#pragma once

#include "platform/window_capture/window_system.h"

#include <mutex>

namespace tarvelo::platform {

// For tests: answers what it was given; a missing pointer, window list or image makes that
// step fail. `grabbed` counts grabs. Images come from the screen unless `unobscured`; the
// windows above one are those before it in `windowList` that are viewable.
class FakeWindowSystem : public WindowSystem {
public:
    std::optional<QPoint> pointerAt;
    std::vector<ScreenInfo> screenList;
    std::optional<std::vector<WindowDescription>> windowList;
    std::optional<QImage> image;
    bool unobscured = false;

    int grabs() const {
        std::lock_guard lock(_mutex);
        return _grabs;
    }

    std::optional<QPoint> pointer() override { return pointerAt; }
    std::vector<ScreenInfo> screens() override { return screenList; }
    std::optional<std::vector<WindowDescription>> windowsFrontToBack() override {
        return windowList;
    }
    std::optional<WindowImage> grabWindow(const WindowDescription& window) override {
        std::lock_guard lock(_mutex);
        ++_grabs;
        if (!image)
            return std::nullopt;
        return WindowImage{*image, window.frame, unobscured};
    }
    std::optional<std::vector<QRect>> framesAbove(const WindowDescription& window) override {
        if (!windowList)
            return std::nullopt;
        std::vector<QRect> frames;
        for (const WindowDescription& above : *windowList) {
            if (above.id == window.id)
                break;
            if (above.viewable)
                frames.push_back(above.frame);
        }
        return frames;
    }

private:
    mutable std::mutex _mutex;
    int _grabs = 0;
};

} // namespace tarvelo::platform
