#pragma once

#include "platform/motion/motion_preference.h"
#include "tarvelo/src/onboarding/onboarding_controller.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>
#include <functional>

namespace tarvelo::onboarding {

// What every step's screen reads. The controllers and the motion preference outlive the
// screens.
struct ScreenInputs {
    // Outlives the screens; their parts follow it.
    const app_core::design::LivePalette* palette = nullptr;
    OnboardingController* controller = nullptr;
    app_core::auth::AuthController* auth = nullptr;
    platform::MotionPreference* motion = nullptr;
    QString shortcutDisplay;
    // Why the last "Start capturing" did not finish; empty when it did not fail.
    QString finishError;
    std::function<void()> openPrivacyInfo;
    std::function<void()> editShortcut;
    std::function<void()> startCapturing;
};

// One step's screen. It holds no state of its own: refresh() shows the inputs in place, so
// typed text and open menus survive a notification.
class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void refresh(const ScreenInputs& inputs) = 0;
};

// The screen of `step`, already refreshed with `inputs`.
OnboardingScreen* makeOnboardingScreen(OnboardingStep step, const ScreenInputs& inputs,
                                       QWidget* parent);

} // namespace tarvelo::onboarding
