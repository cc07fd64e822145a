#pragma once

#include "tarvelo_app_core/src/design/palette.h"
#include "tarvelo_app_core/src/design/text_style.h"

#include <QLabel>

namespace tarvelo::word_book {

// Sets a label's font and text colour from a design text style.
inline void applyTextStyle(QLabel* label, const app_core::design::TextStyle& style) {
    label->setFont(style.font);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, style.color);
    label->setPalette(colors);
}

// A label that never reads its text as markup.
inline QLabel* textLabel(QWidget* parent, bool wrap = false) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

// The small, bold, letter-spaced capitals over a section of a page ("MEANING").
inline app_core::design::TextStyle
sectionLabelStyle(const app_core::design::OnboardingPalette& palette) {
    app_core::design::TextStyle style = palette.chrome(11, palette.ink3, 1.3, 1.1, QFont::Bold);
    style.font.setCapitalization(QFont::AllUppercase);
    return style;
}

} // namespace tarvelo::word_book
