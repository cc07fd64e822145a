/*
 * Draws one key as a rounded face over an offset shadow. The measuring and painting are static and
 * take the palette as an argument, so ObKeyCombo can draw caps without creating child widgets. The
 * widget itself only keeps a palette copy, renewed through LivePalette::follow, and paints one cap
 * at its origin.
 */
#include "tarvelo_app_core/src/design/key_cap.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tarvelo::app_core::design {
namespace {

constexpr qreal kSide = 24;
constexpr qreal kCapPaddingX = 7;
constexpr qreal kCapRadius = 5;

TextStyle capLabelStyle(const OnboardingPalette& palette) {
    return palette.mono(palette.ink, 12);
}

} // namespace

ObKeyCap::ObKeyCap(const LivePalette& palette, const QString& label, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _label(label) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void ObKeyCap::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    update();
}

QSizeF ObKeyCap::capSize(const OnboardingPalette& palette, const QString& label) {
    // One code point, whatever its UTF-16 length, makes the square cap.
    if (label.toUcs4().size() == 1)
        return {kSide, kSide};
    // A label 29 wide gives 29 + 2 × 7 = 43. A narrow or empty one is held at 24, so a cap is
    // never narrower than it is high.
    const qreal width =
        capLabelStyle(palette).metrics().horizontalAdvance(label) + 2 * kCapPaddingX;
    return {qMax(kSide, width), kSide};
}

void ObKeyCap::paintCap(QPainter& painter, const QPointF& topLeft, const OnboardingPalette& palette,
                        const QString& label) {
    const QRectF cap(topLeft, capSize(palette, label));
    // The painter belongs to the caller, which goes on drawing with it; its pen, brush, font and
    // hints must come back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shadow;
    // Filled before the face, which then covers all but a strip along the right and bottom.
    shadow.addRoundedRect(cap.translated(kShadowOffset, kShadowOffset), kCapRadius, kCapRadius);
    painter.fillPath(shadow, palette.edge);
    QPainterPath face;
    face.addRoundedRect(cap, kCapRadius, kCapRadius);
    painter.fillPath(face, palette.card);
    QColor border = palette.edge;
    if (palette.isDark)
        border.setAlphaF(0.9);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide straddles its path, so insetting by half keeps the whole border inside the
    // cap's box.
    painter.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), kCapRadius, kCapRadius);
    const TextStyle style = capLabelStyle(palette);
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.restore();
}

QSize ObKeyCap::sizeHint() const {
    const QSizeF cap = capSize(_palette, _label);
    return {qCeil(cap.width() + kShadowOffset), qCeil(cap.height() + kShadowOffset)};
}

void ObKeyCap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCap(painter, QPointF(0, 0), _palette, _label);
}

} // namespace tarvelo::app_core::design
