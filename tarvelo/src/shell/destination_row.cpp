/*
 * Paints a clickable row by hand: paintEvent draws the title, while the key caps are a child
 * widget that the layout pushes to the right. Enter and leave events set the hover flag and run
 * one animation forwards or backwards. Its ticks repaint the row, and painting turns the value
 * into the wash's opacity and the title's colour.
 */
#include "tarvelo/src/shell/destination_row.h"

#include "tarvelo_app_core/src/design/key_combo.h"
#include "tarvelo_app_core/src/design/return_clicks.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace tarvelo {

using app_core::design::LivePalette;
using app_core::design::ObKeyCombo;
using app_core::design::OnboardingPalette;

namespace {

// Blends each channel linearly: red 0.2 to 0.6 at t = 0.5 gives 0.4. Alpha is not carried over, so
// the result is opaque.
QColor mixed(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

} // namespace

DestinationRow::DestinationRow(const LivePalette& palette, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , _palette(palette.palette())
    , _combo(new ObKeyCombo(palette, {}, this)) {
    app_core::design::clickOnReturn(this);
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse events over the caps go to the row, so a click there still presses the button.
    _combo->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addStretch();
    layout->addWidget(_combo);
    _hover.setDuration(90);
    _hover.setStartValue(0.0);
    _hover.setEndValue(1.0);
    connect(&_hover, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void DestinationRow::setCaps(const QStringList& caps) {
    _combo->setParts(caps);
    _combo->setVisible(!caps.isEmpty());
    // The caps' width is part of sizeHint(), so the parent layout must ask for it again.
    updateGeometry();
}

QStringList DestinationRow::caps() const {
    return _combo->parts();
}

void DestinationRow::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    update();
}

QSize DestinationRow::sizeHint() const {
    const QFontMetrics metrics(_palette.chrome(16).font);
    // The 48 covers two 16 px side margins plus a 16 px gap; a 100 px title with 60 px caps gives
    // 208.
    return {metrics.horizontalAdvance(text()) + 48 + _combo->sizeHint().width(),
            qMax(metrics.height(), _combo->sizeHint().height()) + 20};
}

void DestinationRow::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void DestinationRow::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void DestinationRow::setHovered(bool hovered) {
    if (hovered == _hovered)
        return;
    _hovered = hovered;
    _hover.stop();
    _hover.setDirection(hovered ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    _hover.start();
}

void DestinationRow::paintEvent(QPaintEvent*) {
    // At rest the flag decides rather than the animation's last value, so a row never hovered
    // paints at 0.
    const qreal t = _hover.state() == QAbstractAnimation::Running ? _hover.currentValue().toReal()
                                                                  : (_hovered ? 1.0 : 0.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (t > 0) {
        QColor wash = _palette.accent;
        wash.setAlphaF(0.08 * t);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const app_core::design::TextStyle style = _palette.chrome(16);
    painter.setFont(style.font);
    painter.setPen(mixed(_palette.ink, _palette.accent, t));
    painter.drawText(rect().adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace tarvelo
