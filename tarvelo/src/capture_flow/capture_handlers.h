#pragma once

#include "capture_native/protocol/overlay_requests.h"
#include "capture_native/ui/saved_ref.h"
#include "tarvelo_capture_core/src/capture_result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

namespace tarvelo {

namespace app_core {
class AppearanceController;
class LanguagePrefsController;
namespace auth {
class AuthController;
}
} // namespace app_core

class CaptureRepository;

// The language the learner learns: the signed-in account's, else the local preference.
QString currentLearningLanguage(const app_core::auth::AuthController* auth,
                                const app_core::LanguagePrefsController& languagePrefs);

class OverlayContextPreviewController;
class OverlayExplanationController;

// The UI module's half of one capture: what the overlay shows for a capture result, the
// overlay's explain and in-sentence requests, failed captures as metrics, and the drain
// and claim after a save. The shell subscribes these to the plug-in's streams.
//
// Holds no state: reads the repository, the sign-in and preference controllers and the
// overlay controllers at the moment each handler runs. Main thread only; every handler
// returns without blocking and none throws. Everything referenced must outlive the
// handlers; a drain still waiting when they go away finishes without claiming when the
// repository or the sign-in controller went away too.
class CaptureHandlers {
public:
    struct Dependencies {
        CaptureRepository& repository;
        OverlayExplanationController& explanation;
        app_core::LanguagePrefsController& languagePrefs;
        app_core::AppearanceController& appearance;
        // Whether the desktop's own appearance is dark now.
        std::function<bool()> systemIsDark;
        // Either may be missing while the shell builds them.
        OverlayContextPreviewController* contextPreview = nullptr;
        app_core::auth::AuthController* auth = nullptr;
    };

    explicit CaptureHandlers(Dependencies dependencies);

    // Shows the overlay for the capture, then asks for its explanation; both are sent
    // without waiting, in that order. A failed saved-word lookup shows nothing.
    void onCapture(const capture_core::CaptureResult& result);
    // Counts a failed capture when metrics run; shows nothing.
    void onCaptureFailed(const QString& error);
    void onExplainRequest(const capture_native::protocol::OverlayExplainRequest& request);
    void
    onContextPreviewRequest(const capture_native::protocol::OverlayContextPreviewRequest& request);
    // Drains the journal; when signed in, claims every word the drain created for the
    // account without waiting, the saved capture's and any other. A failed drain claims
    // nothing. The task never throws.
    QCoro::Task<void> onCaptureSaved(capture_native::SavedRef saved);

private:
    Dependencies _deps;
};

} // namespace tarvelo
