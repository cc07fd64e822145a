/*
 * Shows the two export formats as labelled halves of one track, with a raised part that slides
 * under the selected one. A click only reports the format through onSelect; the look changes when
 * the owner answers with setSelected(), which updates the check states, the slide and the label
 * colours together. The control paints the track and the sliding part, and its child buttons paint
 * their labels on top.
 */
#include "tarvelo/src/export/format_segments.h"

#include "tarvelo_app_core/src/design/accessible_control.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVariantAnimation>

namespace tarvelo::exporting {
namespace {

constexpr int kHeight = 36;
// Also added to kRadius for the track's corners, which keeps them concentric with those of the
// part inside.
constexpr qreal kInset = 3;
constexpr qreal kRadius = 8;

} // namespace

// One part: only its label; the control draws the track and the selected part under it.
// Checkable so assistive technology reads the selected format as checked; its check state
// follows the control's choice only, never a click.
class FormatSegments::Segment : public QAbstractButton {
public:
    Segment(const QString& label, QWidget* parent)
        : QAbstractButton(parent) {
        // A choice of one: its action picks it, as a click does.
        app_core::design::makeAccessibleControl(this, QAccessible::RadioButton,
                                                [this] { click(); });
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }

    void setLook(const QFont& font, const QColor& color) {
        _font = font;
        _color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(_font);
        painter.setPen(_color);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

protected:
    // A checkable button would flip its own check state on a click. Doing nothing here leaves
    // clicked() as the only effect, so a choice the owner doesn't take up never shows as checked.
    void nextCheckState() override {}

private:
    QFont _font;
    QColor _color;
};

// The sliding part starts at the selected format's place, 0 for anki and 1 for csv, so nothing
// moves when the control first appears. Each button's handler keeps its own copy of onSelect,
// which is called without a check and so must not be empty.
FormatSegments::FormatSegments(const app_core::design::LivePalette& palette, ExportFormat selected,
                               std::function<void(ExportFormat)> onSelect, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _selected(selected)
    , _position(selected == ExportFormat::anki ? 0 : 1)
    , _anki(new Segment(QStringLiteral("Anki deck"), this))
    , _csv(new Segment(QStringLiteral("CSV"), this))
    , _slide(new QVariantAnimation(this)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _slide->setDuration(120);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _position = value.toReal();
        update();
    });
    connect(_anki, &QAbstractButton::clicked, this, [onSelect] { onSelect(ExportFormat::anki); });
    connect(_csv, &QAbstractButton::clicked, this, [onSelect] { onSelect(ExportFormat::csv); });
    _anki->setChecked(selected == ExportFormat::anki);
    _csv->setChecked(selected == ExportFormat::csv);
    recolour(palette.palette());
    palette.follow(this, [this](const app_core::design::OnboardingPalette& now) { recolour(now); });
}

// The label colours depend on _selected as well as on the palette, so this runs after either of
// them changes.
void FormatSegments::recolour(const app_core::design::OnboardingPalette& palette) {
    _palette = palette;
    const QFont font = palette.chrome(13, std::nullopt, 1.3, 0, QFont::DemiBold).font;
    _anki->setLook(font, _selected == ExportFormat::anki ? palette.ink : palette.ink2);
    _csv->setLook(font, _selected == ExportFormat::csv ? palette.ink : palette.ink2);
    update();
}

void FormatSegments::setSelected(ExportFormat format) {
    // Repeating the current format returns before the slide is touched, so a refresh during an
    // animation doesn't restart it.
    if (format == _selected)
        return;
    _selected = format;
    _anki->setChecked(format == ExportFormat::anki);
    _csv->setChecked(format == ExportFormat::csv);
    _slide->stop();
    // Starts from the position now drawn, so changing the choice in mid-slide continues smoothly.
    _slide->setStartValue(_position);
    _slide->setEndValue(format == ExportFormat::anki ? 0.0 : 1.0);
    _slide->start();
    recolour(_palette);
}

// Takes fractions as well as the ends 0 and 1. At a width of 206 each half is (206 - 6) / 2 = 100
// wide, so the part starts at 3 for 0, at 53 for 0.5 and at 103 for 1.
QRectF FormatSegments::partRect(qreal position) const {
    const qreal width = (this->width() - 2 * kInset) / 2;
    return {kInset + width * position, kInset, width, height() - 2 * kInset};
}

// The buttons stay on the two end places, rounded to whole units; only the painted part moves
// between them.
void FormatSegments::resizeEvent(QResizeEvent*) {
    _anki->setGeometry(partRect(0).toRect());
    _csv->setGeometry(partRect(1).toRect());
}

void FormatSegments::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_palette.background);
    painter.drawRoundedRect(QRectF(rect()), kRadius + kInset, kRadius + kInset);
    // Painted from back to front: the shadow is the same shape moved down by 1, so only its lower
    // rim shows below the part.
    const QRectF part = partRect(_position);
    QColor shadow = _palette.edge;
    shadow.setAlphaF(_palette.isDark ? 0.45 : 0.12);
    painter.setBrush(shadow);
    painter.drawRoundedRect(part.translated(0, 1), kRadius, kRadius);
    painter.setBrush(_palette.card);
    painter.drawRoundedRect(part, kRadius, kRadius);
}

} // namespace tarvelo::exporting
