/*
 * Draws a button entirely by itself, while QAbstractButton supplies the pressed and enabled state
 * and the clicked() signal. Mouse, keyboard and assistive use all end in clicked(), which runs the
 * callback given at construction. Size follows from the label and font unless setFullWidth() has
 * set a height.
 */
#include "tarvelo/src/settings/outlined_button.h"

#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/return_clicks.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSizePolicy>

namespace tarvelo::settings {

OutlinedButton::OutlinedButton(const QString& label, QColor color, Look look,
                               std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent)
    , _color(color)
    , _look(look) {
    app_core::design::clickOnReturn(this);
    // Named by its label as drawn: Qt's own button would drop an "&" from the name.
    app_core::design::makeAccessibleControl(this, QAccessible::Button, [this] { click(); });
    setText(label);
    setCursor(Qt::PointingHandCursor);
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    // An empty callback is not connected, since calling an empty std::function throws.
    if (onPressed)
        connect(this, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
}

void OutlinedButton::setColor(QColor color) {
    _color = color;
    update();
}

void OutlinedButton::setLabelFont(const QFont& font) {
    setFont(font);
    // sizeHint() measures the label in the current font, so the layout has to ask for it again.
    updateGeometry();
}

// The height must be above 0, because sizeHint() takes 0 as "not set" and returns the compact
// height.
void OutlinedButton::setFullWidth(int height) {
    _fullHeight = height;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateGeometry();
}

QSize OutlinedButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // 14 pixels on either side of the label and 7 above and below: a label 60 wide and 16 high
    // gives 88 by 30.
    const int width = metrics.horizontalAdvance(text()) + 28;
    if (_fullHeight > 0)
        return {width, _fullHeight};
    return {width, metrics.height() + 14};
}

void OutlinedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Being disabled takes precedence over being pressed. The opacity applies to everything
    // painted after it.
    painter.setOpacity(isEnabled() ? (isDown() ? 0.8 : 1.0) : 0.45);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (_look == Look::Solid) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
    } else {
        painter.setPen(QPen(_color, 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(_look == Look::Solid ? QColor(Qt::white) : _color);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace tarvelo::settings
