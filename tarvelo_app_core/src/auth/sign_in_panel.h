#pragma once

#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QLineEdit;
class QVariantAnimation;

namespace tarvelo::app_core::design {
class ObPrimaryButton;
class ObQuietButton;
} // namespace tarvelo::app_core::design

namespace tarvelo::app_core::auth {

// A bordered sign-in choice with a mark before its label; the face sinks into its shadow
// while pressed. Inert and dimmed while disabled. Main thread.
class ProviderButton : public QAbstractButton {
    Q_OBJECT
public:
    // `iconSvg` may use "currentColor", which `tintIcon` replaces with the label colour.
    ProviderButton(const design::LivePalette& palette, const QString& label, QByteArray iconSvg,
                   bool tintIcon, QWidget* parent = nullptr);

    // 0 at rest, 1 fully pressed; animates between the two.
    qreal pressProgress() const { return _press; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The label as drawn at the present width: shortened with "…" only when too narrow.
    QString shownLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void recolour(const design::OnboardingPalette& palette);
    void animatePress(bool down);
    QRectF face() const;

    design::OnboardingPalette _palette;
    QByteArray _iconSvg;
    bool _tintIcon;
    qreal _press = 0;
    QVariantAnimation* _pressAnimation;
};

// The one sign-in view: the providers, the e-mail code flow and the controller's error.
// It only drives the controller; hosts react to the controller's sign-in. When it moves to
// another step while it holds the focus, the focus goes to that step's first control (the
// address or the code field, or "Continue with email" on the way back). Main thread.
class SignInPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 360;

    // The controller outlives the panel.
    SignInPanel(const design::LivePalette& palette, AuthController& controller,
                QWidget* parent = nullptr);

    bool emailMode() const { return _emailMode; }

private:
    enum class Step { Providers, Address, Code };

    void recolour(const design::OnboardingPalette& palette);
    QWidget* buildProviders();
    QWidget* buildAddressStep();
    QWidget* buildCodeStep();
    QWidget* buildErrorRow();
    void refresh();
    void applyPalette();
    void chooseEmail();
    void showStep(Step step);

    // Made before the panel's parts, which follow it themselves.
    const design::LivePalette& _live;
    design::OnboardingPalette _palette;
    AuthController& _controller;
    bool _emailMode = false;
    Step _step = Step::Providers;

    QWidget* _providers;
    ProviderButton* _google;
    design::ObQuietButton* _cancelGoogle;
    ProviderButton* _email;
    QLabel* _or;
    QList<QWidget*> _dividers;

    QWidget* _addressStep;
    QLineEdit* _addressField;
    design::ObPrimaryButton* _sendCode;
    design::ObQuietButton* _back;

    QWidget* _codeStep;
    QLabel* _codePrompt;
    QLineEdit* _codeField;
    design::ObPrimaryButton* _verify;
    design::ObQuietButton* _differentEmail;

    QWidget* _errorRow;
    QLabel* _errorIcon;
    QLabel* _errorText;
};

} // namespace tarvelo::app_core::auth
