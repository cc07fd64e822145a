/*
 * Draws a row of three segments, one per appearance mode, over a rounded track. A click doesn't
 * move the selection: it reports the wanted mode through the callback, and the owner answers with
 * setMode(), which updates the segments and animates the change. Each segment holds a selection
 * amount from 0 to 1 that drives both its fill and its text colour. Control and segments follow
 * the live palette separately, each repainting itself when it changes.
 */
#include "tarvelo_app_core/src/design/appearance_control.h"

#include "tarvelo_app_core/src/design/accessible_control.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

namespace tarvelo::app_core::design {

// One segment: checkable so assistive technology reads the selected one as checked; its
// check state follows the control's mode only, never a click.
class AppearanceSegment : public QAbstractButton {
public:
    AppearanceSegment(const LivePalette& palette, const QString& label, QWidget* parent)
        : QAbstractButton(parent)
        , _palette(palette.palette())
        , _animation(new QVariantAnimation(this)) {
        // A choice of one: its action picks it, as a click does.
        makeAccessibleControl(this, QAccessible::RadioButton, [this] { click(); });
        setText(label);
        // Has to precede the first setSelected(), as setChecked() has no effect on a button that
        // isn't checkable.
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        _animation->setDuration(120);
        _animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            _selection = value.toReal();
            update();
        });
        palette.follow(this, [this](const OnboardingPalette& now) {
            _palette = now;
            update();
        });
    }

    // Check state and cursor switch at once; only the painted amount moves over time.
    void setSelected(bool selected, bool animate) {
        setChecked(selected);
        setCursor(selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
        const qreal target = selected ? 1.0 : 0.0;
        // Stopped in both cases, or a running animation would overwrite the value set directly
        // below.
        _animation->stop();
        if (!animate) {
            _selection = target;
            update();
            return;
        }
        // Starts from the amount now on screen, so a change of mind halfway, say at 0.4, turns
        // back from 0.4 without a jump.
        _animation->setStartValue(_selection);
        _animation->setEndValue(target);
        _animation->start();
    }

    QSize sizeHint() const override {
        // Measured in the heavier weight used for the selected state, so the hint stays the same
        // when the selection moves. A label 50.3 wide gives 51 + 24 = 75.
        const TextStyle style = labelStyle(QFont::DemiBold);
        return {qCeil(style.metrics().horizontalAdvance(text())) + 24,
                qCeil(style.lineBoxHeight()) + 18};
    }

protected:
    // Left empty so that a click still emits clicked() but doesn't toggle the button; otherwise a
    // segment would look chosen before the owner accepts the mode.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = _palette.accent;
        // Scales the accent's own alpha instead of replacing it: an accent at 0.8 and a selection
        // of 0.5 give 0.4.
        fill.setAlphaF(fill.alphaF() * _selection);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 7, 7);

        // The weight can't fade like the colours, so it flips at the halfway point.
        const bool selected = _selection >= 0.5;
        const TextStyle style = labelStyle(selected ? QFont::DemiBold : QFont::Medium);
        painter.setFont(style.font);
        painter.setPen(mix(_palette.ink2, _palette.onAccent, _selection));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    TextStyle labelStyle(int weight) const {
        return _palette.chrome(13, std::nullopt, 1.3, 0, weight);
    }

    // Blends each channel in a straight line, alpha included: from 0.2 to 0.6 at t = 0.25 gives
    // 0.3.
    static QColor mix(const QColor& from, const QColor& to, qreal t) {
        return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                                from.greenF() + (to.greenF() - from.greenF()) * t,
                                from.blueF() + (to.blueF() - from.blueF()) * t,
                                from.alphaF() + (to.alphaF() - from.alphaF()) * t);
    }

    OnboardingPalette _palette;
    QVariantAnimation* _animation;
    qreal _selection = 0;
};

namespace {

struct SegmentInfo {
    AppearanceMode mode;
    const char* label;
};

// The position here is also the index into _segments, which has room for three, so an added mode
// needs a larger array too.
constexpr SegmentInfo kSegments[] = {
    {AppearanceMode::System, "System"},
    {AppearanceMode::Light, "Light"},
    {AppearanceMode::Dark, "Dark"},
};

} // namespace

AppearanceControl::AppearanceControl(const LivePalette& palette, AppearanceMode current,
                                     OnChange onChange, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _current(current)
    , _onChange(std::move(onChange)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (std::size_t i = 0; i < std::size(kSegments); ++i) {
        const AppearanceMode mode = kSegments[i].mode;
        auto* segment =
            new AppearanceSegment(palette, QString::fromLatin1(kSegments[i].label), this);
        // The initial state is set without animation, so the control first appears already
        // settled.
        segment->setSelected(mode == _current, false);
        connect(segment, &QAbstractButton::clicked, this, [this, mode] {
            // Clicking the current mode reports nothing. _current is left alone here, since only
            // setMode() may change it.
            if (mode != _current && _onChange)
                _onChange(mode);
        });
        // Equal widths whatever the labels.
        row->addWidget(segment, 1);
        _segments[i] = segment;
    }
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

AppearanceControl::~AppearanceControl() = default;

void AppearanceControl::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    update();
}

void AppearanceControl::setMode(AppearanceMode current) {
    // Repeating the current mode returns early and doesn't restart the animations.
    if (current == _current)
        return;
    _current = current;
    for (std::size_t i = 0; i < std::size(kSegments); ++i)
        _segments[i]->setSelected(kSegments[i].mode == _current, true);
}

QWidget* AppearanceControl::segment(AppearanceMode mode) const {
    for (std::size_t i = 0; i < std::size(kSegments); ++i) {
        if (kSegments[i].mode == mode)
            return _segments[i];
    }
    return nullptr;
}

void AppearanceControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_palette.tint);
    painter.drawRoundedRect(QRectF(rect()), 9, 9);
}

} // namespace tarvelo::app_core::design
