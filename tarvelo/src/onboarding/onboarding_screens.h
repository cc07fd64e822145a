#pragma once

#include "tarvelo/src/onboarding/onboarding_screen.h"

class QLabel;
class QBoxLayout;

namespace tarvelo::app_core::design {
class ObKeyCombo;
class ObPrimaryButton;
} // namespace tarvelo::app_core::design

namespace tarvelo::app_core::auth {
class SignInPanel;
}

namespace tarvelo::onboarding {

class PermissionTrustCard;
class RehearsalSurface;
class LanguageField;

// Welcome: the word mark, the capture loop, the headline and "Get started".
class HowItWorksScreen : public OnboardingScreen {
    Q_OBJECT
public:
    HowItWorksScreen(const ScreenInputs& inputs, QWidget* parent);
    void refresh(const ScreenInputs&) override {}
};

// The learning and explanation languages.
class LanguageScreen : public OnboardingScreen {
    Q_OBJECT
public:
    LanguageScreen(const ScreenInputs& inputs, QWidget* parent);
    void refresh(const ScreenInputs& inputs) override;

private:
    LanguageField* _learning;
    LanguageField* _explanation;
};

// Asks to allow screen capture, or says it is ready.
class PermissionScreen : public OnboardingScreen {
    Q_OBJECT
public:
    PermissionScreen(const ScreenInputs& inputs, QWidget* parent);
    void refresh(const ScreenInputs& inputs) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    app_core::design::ObKeyCombo* _caps;
    QLabel* _headline;
    PermissionTrustCard* _card;
    QBoxLayout* _trustArea;
    app_core::design::ObPrimaryButton* _allow;
    app_core::design::ObPrimaryButton* _clipboard;
};

// Screen capture cannot work in this session: the clipboard path and the help page.
class PermissionPendingScreen : public OnboardingScreen {
    Q_OBJECT
public:
    PermissionPendingScreen(const ScreenInputs& inputs, QWidget* parent);
    void refresh(const ScreenInputs& inputs) override;

private:
    app_core::design::ObKeyCombo* _caps;
    QWidget* _notice;
    QLabel* _noticeText;
    app_core::design::ObPrimaryButton* _recheck;
};

// The rehearsal capture.
class RehearsalScreen : public OnboardingScreen {
    Q_OBJECT
public:
    RehearsalScreen(const ScreenInputs& inputs, QWidget* parent);
    void refresh(const ScreenInputs& inputs) override;
    RehearsalSurface* surface() const { return _surface; }

private:
    RehearsalSurface* _surface;
};

// Sign in or skip, then start capturing.
class FinishScreen : public OnboardingScreen {
    Q_OBJECT
public:
    FinishScreen(const ScreenInputs& inputs, QWidget* parent);
    void refresh(const ScreenInputs& inputs) override;

private:
    QLabel* _headline;
    QLabel* _lede;
    app_core::auth::SignInPanel* _panel;
    QWidget* _rule;
    app_core::design::ObPrimaryButton* _start;
    QLabel* _error;
    QLabel* _localNote;
};

} // namespace tarvelo::onboarding
