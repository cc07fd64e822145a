#pragma once

#include "capture_native/ui/saved_ref.h"
#include "platform/user_defaults/user_defaults.h"
#include "tarvelo/src/capture_flow/capture_repository.h"
#include "tarvelo/src/capture_flow/native_reminders_gateway.h"
#include "tarvelo/src/onboarding/onboarding_controller.h"
#include "tarvelo/src/shell/surface_routing.h"
#include "tarvelo_api/src/client.h"
#include "tarvelo_app_core/src/auth/session_store.h"
#include "tarvelo_app_core/src/prefs/language_prefs.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tarvelo::platform {
class NetworkReachability;
class UrlOpener;
} // namespace tarvelo::platform

namespace tarvelo::app_core {
class AppearanceController;
class LanguagePrefsController;
namespace auth {
class AuthController;
class GoogleSignInClient;
} // namespace auth
namespace reminders {
class ReminderScheduler;
}
} // namespace tarvelo::app_core

namespace tarvelo::capture_native {
class CaptureStream;
}

namespace tarvelo {

class CaptureHandlers;
class OverlayContextPreviewController;
class OverlayExplanationController;

using onboarding::OnboardingStep;

// The UI module's services behind the root shell: start-up (repository, onboarding flag,
// backend client, metrics, overlay controllers, capture debugging, the plug-in's streams,
// sign-in, reminders), the host kept in step (appearance, reminders, capture-shortcut
// display) and the surface requests. Owns everything it starts; the preference
// controllers belong to the entry. No widgets: the shell widget shows `phase()` and opens
// what surfaceOpened() names. Main thread only.
class CaptureDevShellState : public QObject {
    Q_OBJECT
public:
    enum class Phase { starting, storeError, ready };

    struct Dependencies {
        // Both outlive the state.
        app_core::AppearanceController& appearance;
        app_core::LanguagePrefsController& languagePrefs;
        // Outlives the state; opens Google's consent page.
        platform::UrlOpener& urlOpener;
        // The root app's setter of the capture-shortcut display.
        std::function<void(const QString&)> setCaptureShortcutDisplay;
        // Whether the desktop's own appearance is dark now.
        std::function<bool()> systemIsDark;
        // Opens the capture repository (by default CaptureRepository::open).
        std::function<QCoro::Task<std::unique_ptr<CaptureRepository>>()> openRepository = {};
        // Opens the session-token store (by default the credential store).
        std::function<QCoro::Task<std::unique_ptr<app_core::auth::SessionStore>>()>
            openSessionStore = {};
        // Tells the sign-in controller when the network is back (by default the system's).
        std::function<std::unique_ptr<platform::NetworkReachability>()> makeReachability = {};
        // Where the sign-in state kept beside the session lives; the user's by default.
        std::function<std::unique_ptr<platform::UserDefaults>()> makeUserDefaults = {};
    };

    explicit CaptureDevShellState(Dependencies dependencies, QObject* parent = nullptr);
    ~CaptureDevShellState() override;

    // Runs the start-up once; later calls do nothing.
    void start();
    // After a store error: back to starting and the whole start-up again.
    void retry();
    // Releases everything: subscriptions, listeners, the sign-in controller, the
    // repository. Afterwards nothing is sent or shown; safe at any point of the start-up.
    void dispose();
    bool disposed() const { return _disposed; }

    Phase phase() const;
    const std::optional<QString>& storeError() const { return _storeError; }
    // Known once start-up published its services.
    std::optional<bool> onboardingDone() const { return _onboardingDone; }
    OnboardingStep initialStep() const { return _initialStep; }

    // Null until start-up published them.
    CaptureRepository* repository() const { return _repository.get(); }
    app_core::auth::AuthController* auth() const { return _auth.get(); }
    api::TarveloApi* api() const { return _repository ? _api.get() : nullptr; }
    app_core::AppearanceController& appearance() const { return _deps.appearance; }
    app_core::LanguagePrefsController& languagePrefs() const { return _deps.languagePrefs; }
    platform::UrlOpener& urlOpener() const { return _deps.urlOpener; }

    // A surface request from the host or the home: re-evaluates the reminders (forced),
    // then emits surfaceOpened() when routing picks a surface.
    void openSurfaceRequest(const QString& surface);
    // The explanation language of the library screens: the account's, else the local one.
    QString explanationLanguage() const;
    // The onboarding flow finished: the home replaces it for good, and the window hides.
    void finishOnboarding();

    // Counts for the home; signed in they come from the backend.
    QCoro::Task<qint64> wordCount();
    QCoro::Task<qint64> dueCount();
    // Each shortcut's action with its display text.
    QCoro::Task<QMap<QString, QString>> shortcutDisplays();

    // The onboarding flow's calls to the host, bound to the repository's plug-in client and
    // to applyOnboardingLanguages(). Only once the services are published.
    onboarding::OnboardingDependencies onboardingDependencies();
    // Stores the languages chosen in onboarding locally and, signed in, on the account. A
    // 401 signs out; every failure of the account update is passed on.
    QCoro::Task<void> applyOnboardingLanguages(app_core::LanguagePrefs prefs);
    // Opens the privacy page (a setting) in the browser; a failure is only logged.
    void launchPrivacyInfo();

    // Asks the host to hide the main window.
    void hideWindow();
    // Reads the host's capture shortcut and hands its display to the root app.
    QCoro::Task<void> refreshCaptureShortcutDisplay();

Q_SIGNALS:
    // The phase, the store error or the published services changed.
    void changed();
    // Routing picked a surface: the shell pops the routes above the home and opens it.
    void surfaceOpened(tarvelo::SurfaceOpener opener);
    // The host asked to replay onboarding after it was done.
    void replayOnboardingRequested();
    // A capture saved from the overlay is in the local store and, signed in, claimed (or
    // its claim failed): open lists of words load again.
    void wordSaved();

private:
    QCoro::Task<void> init();
    // The steps of start-up once the repository, the backend client and the session store
    // are published.
    void buildSignIn();
    void startCaptureHandlers();
    void buildReminders();
    void announceStarted(bool onboardingComplete, OnboardingStep initialStep);
    void keepHostInStep();
    void subscribe();
    QCoro::Task<void> applySavedCapture(capture_native::SavedRef saved);
    void pushAppearanceMode();
    // Sends the learning language to the host when it differs from the last one sent, so
    // that the next capture reads its pages.
    void pushLearningLanguage();
    void syncReminders(bool force);
    void openReplayOnboarding();

    Dependencies _deps;
    bool _started = false;
    bool _disposed = false;
    std::optional<QString> _storeError;
    std::optional<bool> _onboardingDone;
    QString _sentLearningLanguage;
    OnboardingStep _initialStep = OnboardingStep::howItWorks;

    // Declared in the order they are built, so they go in the reverse order.
    std::unique_ptr<api::TarveloApi> _api;
    std::unique_ptr<CaptureRepository> _repository;
    std::unique_ptr<app_core::auth::SessionStore> _sessionStore;
    std::unique_ptr<app_core::auth::GoogleSignInClient> _google;
    std::unique_ptr<OverlayExplanationController> _explanation;
    std::unique_ptr<OverlayContextPreviewController> _contextPreview;
    std::unique_ptr<platform::NetworkReachability> _reachability;
    std::unique_ptr<platform::UserDefaults> _userDefaults;
    std::unique_ptr<app_core::auth::AuthController> _auth;
    std::unique_ptr<NativeRemindersGateway> _remindersGateway;
    std::unique_ptr<app_core::reminders::ReminderScheduler> _reminderScheduler;
    std::unique_ptr<CaptureHandlers> _handlers;
    std::unique_ptr<capture_native::CaptureStream> _captures;
    QList<QMetaObject::Connection> _subscriptions;
    QList<QMetaObject::Connection> _listeners;
};

} // namespace tarvelo
