/*
 * Builds labels that show their text as plain characters, and styles them through font and
 * palette. The overload without text forwards to the other, so both share one set-up.
 */
#include "tarvelo_app_core/src/design/text_label.h"

#include <QLabel>

namespace tarvelo::app_core::design {

void applyTextStyle(QLabel* label, const TextStyle& style) {
    label->setFont(style.font);
    // Starting from the label's current palette leaves its other colour roles untouched.
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, style.color);
    colors.setColor(QPalette::Text, style.color);
    label->setPalette(colors);
}

QLabel* textLabel(QWidget* parent, bool wrap) {
    return textLabel(QString(), parent, wrap);
}

QLabel* textLabel(const QString& text, QWidget* parent, bool wrap) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

} // namespace tarvelo::app_core::design
