#pragma once

#include "tarvelo/src/onboarding/onboarding_controller.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>

namespace tarvelo::app_core::design {
class ObStepDots;
}

namespace tarvelo::onboarding {

// A round arrow button; its label is its tool tip and accessible name. Disabled it is
// dimmed, shows a plain cursor and ignores presses.
class NavArrow : public QAbstractButton {
    Q_OBJECT
public:
    NavArrow(const app_core::design::LivePalette& palette, bool forward,
             std::function<void()> onPressed, QWidget* parent);

    void setLabel(const QString& label);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    app_core::design::OnboardingPalette _palette;
    bool _forward;
};

// The bar under the steps: back arrow, the five step dots, forward arrow.
class OnboardingNav : public QWidget {
    Q_OBJECT
public:
    OnboardingNav(const app_core::design::LivePalette& palette, std::function<void()> back,
                  std::function<void()> forward, QWidget* parent);

    void refresh(const OnboardingController& controller);

    NavArrow* backArrow() const { return _back; }
    NavArrow* forwardArrow() const { return _forward; }
    int currentDot() const { return _currentDot; }

private:
    NavArrow* _back;
    app_core::design::ObStepDots* _dots;
    NavArrow* _forward;
    int _currentDot = 0;
};

// The forward arrow's label on a step.
QString forwardLabel(OnboardingStep step, bool hasPermission);

} // namespace tarvelo::onboarding
