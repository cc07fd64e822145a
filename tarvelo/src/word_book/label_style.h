#pragma once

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

} // namespace tarvelo::word_book
