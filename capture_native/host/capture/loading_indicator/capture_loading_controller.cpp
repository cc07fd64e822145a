/*
 * Shows a pulsing panel on the pointer's screen and hides it on request or when a single-shot
 * timer runs out, whichever comes first. The panel is built at the first `show` and kept for later
 * ones; a repeated `show` restarts the timer.
 */
#include "capture_native/host/capture/loading_indicator/capture_loading_controller.h"

#include "capture_native/host/capture/loading_indicator/capture_loading_panel.h"
#include "capture_native/host/capture/palette/overlay_palette.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tarvelo::host {

CaptureLoadingController::CaptureLoadingController(const platform::Appearance& appearance)
    : _appearance(appearance) {
    _safetyDismiss.setSingleShot(true);
    _safetyDismiss.setTimerType(Qt::PreciseTimer);
    connect(&_safetyDismiss, &QTimer::timeout, this, &CaptureLoadingController::hide);
}

CaptureLoadingController::~CaptureLoadingController() = default;

void CaptureLoadingController::show(double timeoutSeconds) {
    if (!_panel)
        _panel = std::make_unique<CaptureLoadingPanel>();
    _panel->applyPalette(OverlayPalette::resolve(_appearance));
    _panel->showOnPointerScreen();
    _panel->pulse().startAnimating();
    // An infinite or NaN timeout becomes 0, and a negative one is clamped to 0. 2.5 seconds gives
    // 2500; larger values stop at INT_MAX, since converting them to int would be undefined.
    const double milliseconds = std::isfinite(timeoutSeconds) ? timeoutSeconds * 1000 : 0;
    _safetyDismiss.start(int(std::clamp(milliseconds, 0.0, double(INT_MAX))));
}

void CaptureLoadingController::hide() {
    _safetyDismiss.stop();
    if (!_panel)
        return;
    _panel->pulse().stopAnimating();
    _panel->hide();
}

bool CaptureLoadingController::isShown() const {
    return _panel && _panel->isVisible();
}

} // namespace tarvelo::host
