/*
 * Checks the conditions shared by all surfaces first, then compares the name exactly, case
 * included.
 */
#include "tarvelo/src/shell/surface_routing.h"

namespace tarvelo {

std::optional<SurfaceOpener> routeSurfaceRequest(const SurfaceRequest& request) {
    if (!request.onboardingDone || !request.servicesReady || !request.hasAuth)
        return std::nullopt;
    if (request.surface == QLatin1String("review"))
        return SurfaceOpener::review;
    if (request.surface == QLatin1String("wordBook"))
        return SurfaceOpener::wordBook;
    // Settings alone needs both permission callbacks; lacking either, the request falls through to
    // no opener.
    if (request.surface == QLatin1String("settings") && request.hasScreenRecordingPermission &&
        request.hasOpenScreenRecordingSettings)
        return SurfaceOpener::settings;
    return std::nullopt;
}

} // namespace tarvelo
