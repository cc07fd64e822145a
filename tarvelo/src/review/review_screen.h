#pragma once

#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/design/palette.h"
#include "tarvelo_app_core/src/review/review_controller.h"

#include <QWidget>
#include <functional>
#include <memory>

class QStackedWidget;

namespace tarvelo::app_core::design {
class SurfaceHeader;
}

namespace tarvelo::review {

class ReviewCardView;
class ReviewRestView;
class ReviewSignInGate;

// The review surface: the signed-in user's due words one flip card at a time, rated 1 to 4.
// Creates and owns its review controller, starts it when first shown and again whenever
// the signed-in state flips; disposes it when it goes (the controller still sends what it
// holds). Takes every key of the screen; Escape and Ctrl+W close it. Main thread.
class ReviewScreen : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        // Both outlive the screen.
        api::TarveloApi& api;
        app_core::auth::AuthController& auth;
        // The language of the meanings on the card backs.
        QString explanationLanguage;
        // Runs when the screen closes as a root surface; the caller pops the routes above
        // the first and hides the window.
        std::function<void()> onClose = {};
        // What closing does without `onClose`: pop this page.
        std::function<void()> onPop = {};
        // The capture shortcut's display text, named when nothing was captured yet.
        QString captureShortcutDisplay = QStringLiteral("Alt+E");
    };

    explicit ReviewScreen(Dependencies dependencies, QWidget* parent = nullptr);
    ~ReviewScreen() override;

    void setCaptureShortcutDisplay(const QString& display);

    const app_core::ReviewController& controller() const { return *_c; }
    const ReviewCardView& cardView() const { return *_cardView; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onAuthChanged();
    void refresh();
    void showRest();
    void applyPalette();
    void closeSurface();
    void start();

    Dependencies _deps;
    std::unique_ptr<app_core::ReviewController> _c;
    app_core::design::OnboardingPalette _palette;
    bool _started = false;
    bool _lastSignedIn = false;

    app_core::design::SurfaceHeader* _header;
    QStackedWidget* _body;
    ReviewRestView* _rest;
    ReviewSignInGate* _gate;
    ReviewCardView* _cardView;
};

} // namespace tarvelo::review
