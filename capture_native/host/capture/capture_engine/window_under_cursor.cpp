/*
 * Answers pointer questions from lists the caller has already gathered: which screen, which
 * window, and where inside a frame. The functions keep no state, so an answer is only as fresh as
 * the list passed in. Both searches share one frame test.
 */
#include "capture_native/host/capture/capture_engine/window_under_cursor.h"

#include <algorithm>

namespace tarvelo::host {
namespace {

// Adjoining frames share no point: with screens 1920 wide at x = 0 and x = 1920, the point x =
// 1920 is in the second alone.
bool holds(const QRectF& frame, double x, double y) {
    return x >= frame.x() && x < frame.x() + frame.width() && y >= frame.y() &&
           y < frame.y() + frame.height();
}

// Windows this transparent show nothing worth reading.
constexpr double invisibleOpacity = 0.01;

} // namespace

std::optional<platform::ScreenInfo>
screenUnderPointer(const std::vector<platform::ScreenInfo>& screens, double x, double y) {
    for (const platform::ScreenInfo& screen : screens) {
        if (holds(screen.frame, x, y))
            return screen;
    }
    for (const platform::ScreenInfo& screen : screens) {
        if (screen.primary)
            return screen;
    }
    return std::nullopt;
}

std::optional<platform::WindowDescription>
windowUnderCursor(const std::vector<platform::WindowDescription>& frontToBack, double x, double y,
                  const QSet<quint32>& ownWindows) {
    for (const platform::WindowDescription& window : frontToBack) {
        if (ownWindows.contains(window.id) || !window.viewable || window.overrideRedirect ||
            window.kind == platform::WindowKind::other)
            continue;
        // A window that reports no opacity passes this check.
        if (window.opacity && *window.opacity <= invisibleOpacity)
            continue;
        if (window.frame.width() <= 1 || window.frame.height() <= 1 || !holds(window.frame, x, y))
            continue;
        return window;
    }
    return std::nullopt;
}

std::pair<double, double> normalizedCursor(double x, double y, const QRectF& frame) {
    const double fx = frame.width() > 0 ? (x - frame.x()) / frame.width() : 0;
    const double fy = frame.height() > 0 ? (y - frame.y()) / frame.height() : 0;
    // The y axis turns over here: 270 down a frame 1080 high gives fy = 0.25 and answers 0.75.
    return {std::clamp(fx, 0.0, 1.0), std::clamp(1.0 - fy, 0.0, 1.0)};
}

} // namespace tarvelo::host
