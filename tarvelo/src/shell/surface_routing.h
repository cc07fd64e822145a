#pragma once

#include <QString>
#include <optional>

namespace tarvelo {

// The library surfaces the shell can open above the home.
enum class SurfaceOpener { review, wordBook, settings };

// What the shell knows at the moment a surface is asked for.
struct SurfaceRequest {
    // "review", "wordBook" or "settings"; any other name opens nothing.
    QString surface;
    bool onboardingDone = false;
    // Both the sign-in controller and the capture repository exist.
    bool servicesReady = false;
    bool hasAuth = false;
    // The two screen-capture permission callbacks the settings surface needs.
    bool hasScreenRecordingPermission = false;
    bool hasOpenScreenRecordingSettings = false;
};

// Which surface opens for the request, or none. Pure; the caller pops the routes above
// the home and runs the opener only when one is answered.
std::optional<SurfaceOpener> routeSurfaceRequest(const SurfaceRequest& request);

} // namespace tarvelo
