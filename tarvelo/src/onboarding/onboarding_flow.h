#pragma once

#include "platform/motion/motion_preference.h"
#include "tarvelo/src/onboarding/onboarding_controller.h"
#include "tarvelo/src/onboarding/onboarding_screen.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;
class QVariantAnimation;

namespace tarvelo::onboarding {

class OnboardingNav;

// What the shell gives the flow. The palette, the controllers and the motion preference
// outlive it.
struct OnboardingFlowDependencies {
    OnboardingDependencies controllerDependencies;
    OnboardingStep initialStep = OnboardingStep::howItWorks;
    const app_core::design::LivePalette* palette = nullptr;
    app_core::auth::AuthController* auth = nullptr;
    platform::MotionPreference* motion = nullptr;
    QString shortcutDisplay;
    std::function<void()> openPrivacyInfo;
    // Opens the capture-shortcut recorder; the shell then calls setShortcutDisplay().
    std::function<void()> editShortcut;
    // Connects `onSaved` to the saved-capture events, with `context` as the receiver.
    std::function<QMetaObject::Connection(QObject* context, std::function<void()> onSaved)>
        subscribeSaved;
    // Called once the user started capturing; may destroy the flow.
    std::function<void()> onFinish;
};

// The onboarding flow: owns one controller for its life, shows the current step's screen
// above the navigation bar, slides between steps (at once when the desktop asks for
// reduced motion), moves on by itself when a capture is saved during the rehearsal, and
// ends with onFinish. Main thread.
class OnboardingFlow : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingFlow(OnboardingFlowDependencies dependencies, QWidget* parent = nullptr);
    ~OnboardingFlow() override;

    OnboardingController& controller() const { return *_controller; }
    OnboardingScreen* currentScreen() const { return _screen; }
    OnboardingNav* nav() const { return _nav; }
    bool isTransitioning() const;

    void setShortcutDisplay(const QString& display);

    // "Start capturing": commits the languages, then finishes. A failure is shown on the
    // sign-in step and the next press finishes. Never throws.
    QCoro::Task<void> startCapturing();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ScreenInputs screenInputs();
    void recolour(const app_core::design::OnboardingPalette& palette);
    void onControllerChanged();
    void showStep(OnboardingStep step, bool animate);
    void layoutPages();
    void endTransition();

    OnboardingFlowDependencies _deps;
    OnboardingController* _controller;
    QMetaObject::Connection _savedConnection;
    QString _finishError;

    QWidget* _stage;
    OnboardingNav* _nav;
    QScrollArea* _page = nullptr;
    OnboardingScreen* _screen = nullptr;
    OnboardingStep _shownStep;
    QPointer<QScrollArea> _leavingPage;
    QVariantAnimation* _transition;
    int _direction = 1;
};

} // namespace tarvelo::onboarding
