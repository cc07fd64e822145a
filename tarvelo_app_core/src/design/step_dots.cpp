/*
 * Draws a centred row of dots coloured by their position relative to the current step; a new step
 * or palette is stored and repainted.
 */
#include "tarvelo_app_core/src/design/step_dots.h"

#include <QPainter>

namespace tarvelo::app_core::design {
namespace {

constexpr qreal kDot = 7;
constexpr qreal kDotGap = 7;

} // namespace

// A negative count becomes 0, but current is kept as given: -1 leaves all dots in the line colour,
// and a value of count or more fades all of them.
ObStepDots::ObStepDots(const LivePalette& palette, int count, int current, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _count(qMax(0, count))
    , _current(current) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void ObStepDots::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    update();
}

void ObStepDots::setCurrent(int current) {
    _current = current;
    update();
}

QColor ObStepDots::dotColor(int index) const {
    if (index == _current)
        return _palette.accent;
    if (index < _current) {
        QColor done = _palette.accent;
        done.setAlphaF(0.42);
        return done;
    }
    return _palette.line;
}

QSize ObStepDots::sizeHint() const {
    // One gap fewer than dots: 5 dots take 35 + 28 = 63 px. Zero is handled apart, as the formula
    // would give -7.
    const int width = _count == 0 ? 0 : int(_count * kDot + (_count - 1) * kDotGap);
    return {width, int(kDot)};
}

void ObStepDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal rowWidth = sizeHint().width();
    qreal x = (width() - rowWidth) / 2.0;
    const qreal y = (height() - kDot) / 2.0;
    for (int i = 0; i < _count; ++i) {
        painter.setBrush(dotColor(i));
        painter.drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + kDotGap;
    }
}

} // namespace tarvelo::app_core::design
