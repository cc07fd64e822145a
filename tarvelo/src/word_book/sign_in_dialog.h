#pragma once

#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>

class QLabel;

namespace tarvelo::app_core::auth {
class SignInPanel;
}

namespace tarvelo::word_book {

// The dialog a signed-out user signs in from: a title, a line on what signing in brings and
// the sign-in panel. It starts and cancels nothing itself; it asks to close as soon as the
// controller reports the user signed in. Main thread.
class SignInDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;

    // The controller outlives the dialog.
    SignInDialog(const app_core::design::LivePalette& palette, app_core::auth::AuthController& auth,
                 QWidget* parent = nullptr);

Q_SIGNALS:
    // The user is signed in; the opener closes the dialog.
    void signedIn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    app_core::design::OnboardingPalette _palette;
    QLabel* _title;
    QLabel* _lead;
    app_core::auth::SignInPanel* _panel;
};

} // namespace tarvelo::word_book
