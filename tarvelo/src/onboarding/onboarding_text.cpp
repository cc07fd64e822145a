/*
 * Builds the centred headline and paragraph labels of the onboarding steps, styled from the
 * palette passed in. The plain ones go through textLabel(), while the welcome headline is
 * assembled as rich text because two of its words need a colour of their own.
 */
#include "tarvelo/src/onboarding/onboarding_text.h"

#include "tarvelo_app_core/src/design/text_label.h"

#include <QLabel>

namespace tarvelo::onboarding {

using app_core::design::applyTextStyle;
using app_core::design::textLabel;

QLabel* makeHeadline(const app_core::design::OnboardingPalette& palette, const QString& text,
                     QWidget* parent) {
    QLabel* label = textLabel(text, parent, true);
    label->setAlignment(Qt::AlignHCenter);
    applyTextStyle(label, palette.display(palette.ink, 26));
    return label;
}

QLabel* makeLede(const app_core::design::OnboardingPalette& palette, const QString& text,
                 QWidget* parent) {
    QLabel* label = textLabel(text, parent, true);
    label->setAlignment(Qt::AlignHCenter);
    applyTextStyle(label, palette.body(16, palette.ink2));
    return label;
}

QLabel* makeWelcomeHeadline(const app_core::design::OnboardingPalette& palette, QWidget* parent) {
    // HexRgb drops any alpha and gives the #rrggbb form the style attribute reads: red 90, green
    // 106, blue 72 becomes "#5a6a48".
    const QString accent = palette.accent.name(QColor::HexRgb);
    const QString verb = QStringLiteral("<i style=\"color:%1;\">%2</i>");
    // Our own fixed text: rich text only for the two italic runs.
    auto* label =
        new QLabel(verb.arg(accent, QStringLiteral("Capture")) + QStringLiteral(" now, ") +
                       verb.arg(accent, QStringLiteral("vesk")) + QStringLiteral(" later"),
                   parent);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignHCenter);
    // The ink colour reaches "now," and "later"; the inline styles above override it for the two
    // verbs.
    applyTextStyle(label, palette.display(palette.ink, 34));
    return label;
}

} // namespace tarvelo::onboarding
