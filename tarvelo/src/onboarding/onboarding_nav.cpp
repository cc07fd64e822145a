/*
 * Draws the bar under the onboarding screens: a back arrow, the step dots and a forward arrow. The
 * arrows only run the callbacks they were given, and refresh turns the controller's state into
 * visibility, label, enabled state and current dot. The bar does not connect to the controller, so
 * its owner has to call refresh after a change.
 */
#include "tarvelo/src/onboarding/onboarding_nav.h"

#include "tarvelo_app_core/src/design/step_dots.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tarvelo::onboarding {

// Names what a forward press does at the given step. On the permission step that depends on the
// permission: held, the flow goes on with screen capture; otherwise it falls back to the
// clipboard.
QString forwardLabel(OnboardingStep step, bool hasPermission) {
    switch (step) {
    case OnboardingStep::howItWorks:
        return QStringLiteral("Get started");
    case OnboardingStep::language:
        return QStringLiteral("Continue");
    case OnboardingStep::permission:
        return hasPermission ? QStringLiteral("Continue")
                             : QStringLiteral("Skip \u2014 use copy & paste");
    case OnboardingStep::permissionPending:
        return QStringLiteral("Skip \u2014 use copy & paste");
    case OnboardingStep::rehearsal:
        return QStringLiteral("Skip for now");
    case OnboardingStep::signIn:
        return QStringLiteral("Start capturing");
    }
    return {};
}

NavArrow::NavArrow(const app_core::design::LivePalette& palette, bool forward,
                   std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent)
    , _palette(palette.palette())
    , _forward(forward) {
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, and the arrows are no Tab stops.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    // The arrow paints from its own copy of the colours, so a palette change has to replace the
    // copy and repaint.
    palette.follow(this, [this](const app_core::design::OnboardingPalette& now) {
        _palette = now;
        update();
    });
}

void NavArrow::setLabel(const QString& label) {
    // The arrow paints no text, so the tooltip and the accessible name are what carry the label.
    setToolTip(label);
    setAccessibleName(label);
}

void NavArrow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
}

void NavArrow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(_palette.line, 1));
    painter.setBrush(_forward ? _palette.accent : _palette.card);
    painter.drawEllipse(circle);
    const QPointF c = circle.center();
    // Mirrors the x offsets. With the centre at x 20 the forward arrow runs from 13 to its tip at
    // 27, and the back arrow from 27 to its tip at 13; the arms of the head start 5 behind the
    // tip.
    const qreal d = _forward ? 1 : -1;
    QPainterPath arrow;
    arrow.moveTo(c - QPointF(7 * d, 0));
    arrow.lineTo(c + QPointF(7 * d, 0));
    arrow.moveTo(c + QPointF(2 * d, -5));
    arrow.lineTo(c + QPointF(7 * d, 0));
    arrow.lineTo(c + QPointF(2 * d, 5));
    painter.strokePath(arrow, QPen(_forward ? _palette.onAccent : _palette.ink, 1.8, Qt::SolidLine,
                                   Qt::RoundCap, Qt::RoundJoin));
}

OnboardingNav::OnboardingNav(const app_core::design::LivePalette& palette,
                             std::function<void()> back, std::function<void()> forward,
                             QWidget* parent)
    : QWidget(parent) {
    _back = new NavArrow(palette, false, std::move(back), this);
    _back->setLabel(QStringLiteral("Back"));
    _dots = new app_core::design::ObStepDots(palette, kStepDotCount, 0, this);
    _forward = new NavArrow(palette, true, std::move(forward), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 10, 24, 18);
    row->addWidget(_back);
    row->addWidget(_dots, 1);
    row->addWidget(_forward);
    // The back arrow keeps its room while hidden, so the dots stay centred.
    QSizePolicy keep = _back->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    _back->setSizePolicy(keep);
}

void OnboardingNav::refresh(const OnboardingController& controller) {
    const OnboardingStep step = controller.step();
    // Hidden where goBack would do nothing: on the first step and during a commit. It stays while
    // busy, since goBack is allowed then.
    _back->setVisible(step != OnboardingStep::howItWorks && !controller.committing());
    _forward->setLabel(forwardLabel(step, controller.hasPermission()));
    // Follows the busy and commit guard in goForward, so the arrow looks disabled when a press
    // would be ignored.
    _forward->setEnabled(!controller.busy() && !controller.committing());
    _currentDot = stepDot(step);
    _dots->setCurrent(_currentDot);
}

} // namespace tarvelo::onboarding
