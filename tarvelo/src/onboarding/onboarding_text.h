#pragma once

#include "tarvelo_app_core/src/design/palette.h"

#include <QString>

class QLabel;
class QWidget;

namespace tarvelo::onboarding {

// A step's centred display headline.
QLabel* makeHeadline(const app_core::design::OnboardingPalette& palette, const QString& text,
                     QWidget* parent);
// The centred paragraph under a headline; "\n" breaks a line.
QLabel* makeLede(const app_core::design::OnboardingPalette& palette, const QString& text,
                 QWidget* parent);
// The welcome headline: "Capture now, vesk later" with its two verbs italic in accent.
QLabel* makeWelcomeHeadline(const app_core::design::OnboardingPalette& palette, QWidget* parent);

} // namespace tarvelo::onboarding
