#include "tarvelo/src/onboarding/onboarding_text.h"

#include <QLabel>

namespace tarvelo::onboarding {

void styleLabel(QLabel* label, const app_core::design::TextStyle& style) {
    label->setFont(style.font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    palette.setColor(QPalette::Text, style.color);
    label->setPalette(palette);
}

QLabel* makeHeadline(const app_core::design::OnboardingPalette& palette, const QString& text,
                     QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    styleLabel(label, palette.display(palette.ink, 26));
    return label;
}

QLabel* makeLede(const app_core::design::OnboardingPalette& palette, const QString& text,
                 QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    styleLabel(label, palette.body(16, palette.ink2));
    return label;
}

QLabel* makeWelcomeHeadline(const app_core::design::OnboardingPalette& palette, QWidget* parent) {
    const QString accent = palette.accent.name(QColor::HexRgb);
    const QString verb = QStringLiteral("<i style=\"color:%1;\">%2</i>");
    // Our own fixed text: rich text only for the two italic runs.
    auto* label =
        new QLabel(verb.arg(accent, QStringLiteral("Capture")) + QStringLiteral(" now, ") +
                       verb.arg(accent, QStringLiteral("vesk")) + QStringLiteral(" later"),
                   parent);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignHCenter);
    styleLabel(label, palette.display(palette.ink, 34));
    return label;
}

} // namespace tarvelo::onboarding
