/*
 * Paints a borderless text button that keeps one action for its whole life. The constructor hands
 * the action to the clicked connection and subscribes to palette changes, which replace the stored
 * copy and request a repaint. Mouse, Return and accessibility presses end in that same clicked
 * signal.
 */
#include "tarvelo_app_core/src/design/quiet_button.h"

#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/return_clicks.h"

#include <QPainter>
#include <QtMath>

namespace tarvelo::app_core::design {
namespace {

constexpr int kQuietPaddingX = 12;
constexpr int kQuietPaddingY = 8;

} // namespace

ObQuietButton::ObQuietButton(const LivePalette& palette, const QString& label,
                             std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent)
    , _palette(palette.palette()) {
    app_core::design::clickOnReturn(this);
    // Named by its label as drawn: Qt's own button would drop an "&" from the name.
    makeAccessibleControl(this, QAccessible::Button, [this] { click(); });
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The action lives in the connection, not in a field; an empty one makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(onPressed)] {
        if (action)
            action();
    });
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void ObQuietButton::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    update();
}

QSize ObQuietButton::sizeHint() const {
    // The same style as in paintEvent, or the label might not fit the measured box. A label 30 px
    // wide gives 30 + 24 = 54 px.
    const TextStyle style = _palette.chrome(14, _palette.ink2);
    return {qCeil(style.metrics().horizontalAdvance(text())) + 2 * kQuietPaddingX,
            qCeil(style.lineBoxHeight()) + 2 * kQuietPaddingY};
}

void ObQuietButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        // The same pressed wash a text button shows, in the label's colour.
        QColor wash = _palette.ink2;
        wash.setAlphaF(0.1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const TextStyle style = _palette.chrome(14, _palette.ink2);
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace tarvelo::app_core::design
