/*
 * Paints a custom push button whose look follows two animations, one for the press travel and one
 * for the busy spinner. Qt's pressed and released signals drive the first, setBusy the second, and
 * each tick stores a number and asks for a repaint, so paintEvent only reads state. Whether the
 * button reacts is derived in one place, refreshEnabled, which has to run after each change of the
 * action or the busy flag.
 */
#include "tarvelo_app_core/src/design/primary_button.h"

#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/return_clicks.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tarvelo::app_core::design {
namespace {

constexpr int kPaddingX = 18;
constexpr int kPaddingY = 11;
constexpr qreal kRadius = 8;
constexpr int kSpinnerSide = 16;
// The resting shadow reaches 3 px right and down; the widget keeps room for it so it is
// never clipped.
constexpr int kShadowRoom = 3;
// Tied to the shadow offset in paintEvent, which shrinks by the same amount: 2 px of travel plus 1
// px of offset equals the 3 px at rest, so a change here needs one there.
constexpr int kPressTravel = 2;

TextStyle labelStyle(const OnboardingPalette& palette) {
    return palette.chrome(14, std::nullopt, 1.3, 0, QFont::DemiBold);
}

} // namespace

ObPrimaryButton::ObPrimaryButton(const LivePalette& palette, const QString& label, Action onPressed,
                                 QWidget* parent)
    : QAbstractButton(parent)
    , _palette(palette.palette())
    , _pressAnimation(new QVariantAnimation(this))
    , _spinner(new QVariantAnimation(this)) {
    app_core::design::clickOnReturn(this);
    // Named by its label as drawn: Qt's own button would drop an "&" from the name.
    makeAccessibleControl(this, QAccessible::Button, [this] { click(); });
    setText(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _pressAnimation->setDuration(90);
    connect(_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _press = value.toReal();
        update();
    });
    _spinner->setStartValue(0.0);
    _spinner->setEndValue(360.0);
    _spinner->setDuration(1000);
    // Loops until setBusy(false) stops it.
    _spinner->setLoopCount(-1);
    connect(_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _spin = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_action && !_busy)
            _action();
    });
    // Also sets the first enabled state and cursor, so a button built without an action starts
    // disabled.
    setAction(std::move(onPressed));
    palette.follow(this, [this](const OnboardingPalette& now) {
        _palette = now;
        update();
    });
}

void ObPrimaryButton::setAction(Action onPressed) {
    _action = std::move(onPressed);
    refreshEnabled();
}

void ObPrimaryButton::setBusy(bool busy) {
    if (busy == _busy)
        return;
    // Stored before refreshEnabled, which reads it.
    _busy = busy;
    if (_busy)
        _spinner->start();
    else
        _spinner->stop();
    refreshEnabled();
    update();
}

void ObPrimaryButton::setExpand(bool expand) {
    _expand = expand;
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void ObPrimaryButton::setPrimary(bool primary) {
    _primary = primary;
    // A repaint is enough: sizeHint reserves the shadow room in both looks.
    update();
}

void ObPrimaryButton::refreshEnabled() {
    const bool enabled = _action && !_busy;
    setEnabled(enabled);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!enabled) {
        // A press in progress ends with the button's reaction.
        setDown(false);
        // Stopped before the reset, since another tick would write _press again.
        _pressAnimation->stop();
        _press = 0;
    }
}

void ObPrimaryButton::animatePress(bool down) {
    // Disabling during a press can emit released; refreshEnabled resets _press itself, without
    // animation.
    if (!isEnabled())
        return;
    _pressAnimation->stop();
    // Starts from the current value, so a release at 0.4 runs from 0.4 to 0 without a jump.
    _pressAnimation->setStartValue(_press);
    _pressAnimation->setEndValue(down ? 1.0 : 0.0);
    _pressAnimation->start();
}

// The larger of label and spinner counts, so going busy does not resize the button: a label 10 px
// wide still gives 16 + 36 = 52 px.
QSize ObPrimaryButton::contentSize() const {
    const TextStyle style = labelStyle(_palette);
    const qreal textWidth = style.metrics().horizontalAdvance(text());
    const qreal textHeight = style.lineBoxHeight();
    return {qCeil(qMax(textWidth, qreal(kSpinnerSide))) + 2 * kPaddingX,
            qCeil(qMax(textHeight, qreal(kSpinnerSide))) + 2 * kPaddingY};
}

QSize ObPrimaryButton::sizeHint() const {
    return contentSize() + QSize(kShadowRoom, kShadowRoom);
}

void ObPrimaryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0, 0, -kShadowRoom, -kShadowRoom);
    const qreal travel = kPressTravel * _press;
    const QRectF face = area.translated(travel, travel);

    const QColor fill = _primary ? _palette.accent : _palette.card;
    const QColor ink = _primary ? _palette.onAccent : _palette.ink;
    if (_primary) {
        // Hard shadow, no blur, 3 px below and right of the face at rest and 1 px fully
        // pressed: the face sinks into a shadow that stays where it was.
        const qreal offset = 3 - 2 * _press;
        QPainterPath shadow;
        shadow.addRoundedRect(face.translated(offset, offset), kRadius, kRadius);
        painter.fillPath(shadow, _palette.edge);
    }
    QPainterPath body;
    body.addRoundedRect(face, kRadius, kRadius);
    painter.fillPath(body, fill);
    if (!_primary) {
        // The path is inset by half the pen width, so the 1 px line stays inside the face.
        painter.setPen(QPen(_palette.line, 1));
        QPainterPath border;
        border.addRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        painter.drawPath(border);
    }

    if (_busy) {
        // A 14 px box: the 2 px pen reaches 1 px beyond it on each side, which fills kSpinnerSide.
        const QRectF box(face.center().x() - kSpinnerSide / 2.0 + 1,
                         face.center().y() - kSpinnerSide / 2.0 + 1, kSpinnerSide - 2,
                         kSpinnerSide - 2);
        QPen pen(ink, 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Angles are in sixteenths of a degree and grow counter-clockwise, so the minus sign turns
        // the arc clockwise; a _spin of 90 starts it at -1440.
        painter.drawArc(box, qRound(-_spin * 16), 270 * 16);
        return;
    }
    const TextStyle style = labelStyle(_palette);
    painter.setFont(style.font);
    painter.setPen(ink);
    painter.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace tarvelo::app_core::design
