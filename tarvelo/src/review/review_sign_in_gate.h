#pragma once

#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>

class QLabel;

namespace tarvelo::app_core::auth {
class SignInPanel;
}
namespace tarvelo::app_core::design {
class ObVeskMark;
}

namespace tarvelo::review {

// What a signed-out user sees in place of cards: why review needs an account and the
// sign-in panel. Signing in there flips the controller's signed-in flag, which the screen
// watches. The controller outlives the gate. Main thread.
class ReviewSignInGate : public QWidget {
    Q_OBJECT
public:
    ReviewSignInGate(const app_core::design::LivePalette& palette,
                     app_core::auth::AuthController& auth, QWidget* parent = nullptr);

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void applyPalette();

    app_core::design::OnboardingPalette _palette;
    app_core::design::ObVeskMark* _mark;
    QLabel* _title;
    QLabel* _text;
    app_core::auth::SignInPanel* _panel;
};

} // namespace tarvelo::review
