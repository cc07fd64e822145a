/*
 * Draws a checkable button as a sliding switch. A flip of the check state starts an animation that
 * moves _knob between 0 and 1 and repaints at each step. The colours follow isChecked() instead,
 * so they change at once while the knob is still on its way.
 */
#include "tarvelo/src/export/export_switch.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tarvelo::exporting {
namespace {

constexpr qreal kKnob = 18;
constexpr qreal kKnobInset = 3;

} // namespace

ExportSwitch::ExportSwitch(const app_core::design::LivePalette& palette, QWidget* parent)
    : QAbstractButton(parent)
    , _palette(palette.palette())
    , _slide(new QVariantAnimation(this)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    _slide->setDuration(120);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _knob = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        _slide->stop();
        // Starts from where the knob is now, so a flip in mid-slide turns back without a jump: at
        // 0.4, switching off runs from 0.4 to 0.
        _slide->setStartValue(_knob);
        _slide->setEndValue(on ? 1.0 : 0.0);
        _slide->start();
    });
    palette.follow(this, [this](const app_core::design::OnboardingPalette& now) { recolour(now); });
}

void ExportSwitch::recolour(const app_core::design::OnboardingPalette& palette) {
    _palette = palette;
    update();
}

void ExportSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    painter.setPen(Qt::NoPen);
    // Off, the track still stands out from the card it lies on.
    painter.setBrush(isChecked() ? _palette.accent : _palette.ink3);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The way left for the knob: 40 - 18 - 6 = 16, so its left edge runs from 3 to 19 and keeps 3
    // free at either end.
    const qreal travel = track.width() - kKnob - 2 * kKnobInset;
    painter.setBrush(isChecked() ? _palette.onAccent : _palette.card);
    painter.drawEllipse(QRectF(kKnobInset + travel * _knob, kKnobInset, kKnob, kKnob));
    if (hasFocus()) {
        // The focus ring is drawn half a unit inside the track, so its stroke of width 1 is not
        // cut off at the widget's edge.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(_palette.accent, 1));
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), track.height() / 2,
                                track.height() / 2);
    }
}

} // namespace tarvelo::exporting
