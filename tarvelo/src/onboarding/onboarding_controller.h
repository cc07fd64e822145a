#pragma once

#include "capture_native/protocol/shortcut_route.h"
#include "tarvelo/src/onboarding/onboarding_step.h"
#include "tarvelo_app_core/src/prefs/language_prefs.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

namespace tarvelo::onboarding {

// What the flow needs of the host and the shell; every call is asynchronous and may fail.
struct OnboardingDependencies {
    std::function<QCoro::Task<bool>()> checkPermission;
    std::function<QCoro::Task<bool>()> requestPermission;
    std::function<QCoro::Task<void>()> openSettings;
    std::function<QCoro::Task<void>()> complete;
    std::function<QCoro::Task<void>(app_core::LanguagePrefs)> applyLanguages;
    // How the shortcuts reach the host; without it the route stays unknown.
    std::function<QCoro::Task<capture_native::protocol::ShortcutRoute>()> loadShortcutRoute = {};
};

// The first-run step machine. Screens read its state and call its operations; it emits
// changed() on the turn anything visible changed, never after dispose(). Answers that
// arrive after dispose() change nothing. Main thread.
class OnboardingController : public QObject {
    Q_OBJECT
public:
    // Asks for the shortcuts' route at once, and starts a permission check at once when the
    // flow begins at the permission step.
    OnboardingController(OnboardingDependencies dependencies, OnboardingStep initialStep,
                         QObject* parent = nullptr);

    OnboardingStep step() const { return _step; }
    bool busy() const { return _busy; }
    bool screenCaptureMode() const { return _screenCaptureMode; }
    bool hasPermission() const { return _hasPermission; }
    bool permissionNotDetected() const { return _permissionNotDetected; }
    const app_core::LanguagePrefs& languages() const { return _languages; }
    // None until the host has answered, and after it failed to.
    std::optional<capture_native::protocol::ShortcutRoute> shortcutRoute() const {
        return _shortcutRoute;
    }
    bool committing() const { return _committing; }
    bool committed() const { return _committed; }
    bool disposed() const { return _disposed; }

    void getStarted();
    // Applies the languages (not waited for) and enters the permission step.
    void continueFromLanguage();
    QCoro::Task<void> enableScreenRecording();
    void useClipboardCapture();
    QCoro::Task<void> recheckPermission();
    // Never fails: a failure to open is logged.
    QCoro::Task<void> openScreenRecordingSettings();
    void skipRehearsal();
    // A capture was saved: moves on only from the rehearsal.
    void onFirstCaptureSaved() { skipRehearsal(); }
    void goBack();
    void goForward();

    void setLearningLanguage(const QString& code);
    // Choosing a language also stops the explanation following the learning language.
    void setExplanationLanguage(const QString& code);
    void setExplanationFollowsLearning();

    // Never fails: a failing application is logged and the flow goes on.
    QCoro::Task<void> applyLanguageChoice();
    // Only on the sign-in step, once: applies the languages, then completes onboarding on
    // the host. Throws what the completion throws; the commit then still counts as done,
    // so the next call returns at once.
    QCoro::Task<void> commitLanguages();
    QCoro::Task<void> finish();

    void dispose();

Q_SIGNALS:
    void changed();

private:
    void go(OnboardingStep step);
    void goOrNotify(OnboardingStep step);
    void set(OnboardingStep step);
    void notify();
    QCoro::Task<void> refreshPermissionStatus();
    QCoro::Task<void> loadShortcutRoute();

    OnboardingDependencies _deps;
    OnboardingStep _step;
    bool _busy = false;
    bool _screenCaptureMode = false;
    bool _hasPermission = false;
    bool _permissionNotDetected = false;
    app_core::LanguagePrefs _languages;
    std::optional<capture_native::protocol::ShortcutRoute> _shortcutRoute;
    bool _committing = false;
    bool _committed = false;
    bool _completionSent = false;
    bool _disposed = false;
};

} // namespace tarvelo::onboarding
