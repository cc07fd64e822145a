#pragma once

#include "tarvelo_app_core/src/design/text_style.h"

#include <QString>

class QLabel;
class QWidget;

namespace tarvelo::app_core::design {

// Gives a label the style's font and colour; the colour holds for plain and rich text alike.
void applyTextStyle(QLabel* label, const TextStyle& style);

// A label that never reads its text as markup, wrapping its lines when `wrap` is set.
QLabel* textLabel(QWidget* parent, bool wrap = false);
QLabel* textLabel(const QString& text, QWidget* parent, bool wrap = false);

} // namespace tarvelo::app_core::design
