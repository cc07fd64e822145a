/*
 * Lays out and paints a shortcut as one row, without child widgets. partWidth measures each part,
 * naturalSize adds the parts and gaps up, and scale compares that with the widget's real size.
 * paintEvent walks the parts with the same widths and gaps, so a change to the spacing has to be
 * made in both naturalSize and paintEvent.
 */
#include "tarvelo_app_core/src/design/key_combo.h"

#include "tarvelo_app_core/src/design/key_cap.h"

#include <QPainter>
#include <QtMath>

namespace tarvelo::app_core::design {
namespace {

constexpr qreal kGap = 7;

TextStyle joinerStyle(const OnboardingPalette& palette) {
    return palette.chrome(13, palette.ink3, 1.3, 0, QFont::Medium);
}

} // namespace

ObKeyCombo::ObKeyCombo(const LivePalette& palette, const QStringList& parts, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette()) {
    // Maximum lets a layout squeeze the row below its hint but not stretch it; scale() then
    // shrinks the drawing.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setParts(parts);
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void ObKeyCombo::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    // The widths come from the palette's text styles, so a new palette may change the size hint
    // too.
    updateGeometry();
    update();
}

void ObKeyCombo::setParts(const QStringList& parts) {
    _parts = parts;
    setAccessibleName(parts.join(QLatin1Char(' ')));
    updateGeometry();
    update();
}

// The match is exact: "Then" would be drawn as a cap, and a "+" meant as a key is still drawn as a
// joiner.
bool ObKeyCombo::isJoiner(const QString& part) {
    return part == QLatin1String("+") || part == QLatin1String("then") ||
           part == QStringLiteral("·");
}

qreal ObKeyCombo::partWidth(const QString& part) const {
    if (isJoiner(part))
        return joinerStyle(_palette).metrics().horizontalAdvance(part);
    return ObKeyCap::capSize(_palette, part).width() + ObKeyCap::kShadowOffset;
}

QSizeF ObKeyCombo::naturalSize() const {
    qreal width = 0;
    for (const QString& part : _parts)
        width += partWidth(part);
    // Gaps lie only between parts: "Alt", "+", "E" have two, 14 in all.
    if (_parts.size() > 1)
        width += kGap * (_parts.size() - 1);
    // Caps share one height whatever their label, so any label will do for measuring it.
    const qreal height =
        qMax(ObKeyCap::capSize(_palette, QStringLiteral("x")).height() + ObKeyCap::kShadowOffset,
             joinerStyle(_palette).lineBoxHeight());
    return {width, _parts.isEmpty() ? 0 : height};
}

qreal ObKeyCombo::scale() const {
    const QSizeF natural = naturalSize();
    // An empty row has no size, and dividing by it must be avoided.
    if (natural.width() <= 0 || natural.height() <= 0)
        return 1;
    // A row of 120 × 26 in a widget of 60 × 26 is drawn at 0.5; the limit of 1 stops it from
    // growing in a larger one.
    return qMin(1.0, qMin(width() / natural.width(), height() / natural.height()));
}

QSize ObKeyCombo::sizeHint() const {
    const QSizeF natural = naturalSize();
    return {qCeil(natural.width()), qCeil(natural.height())};
}

void ObKeyCombo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF natural = naturalSize();
    const qreal factor = scale();
    // Centred in whatever room the layout gave.
    painter.translate((width() - natural.width() * factor) / 2,
                      (height() - natural.height() * factor) / 2);
    // Scaling comes after the move, so the centring offset stays in widget units; from here on
    // positions are in natural units.
    painter.scale(factor, factor);

    const TextStyle joiner = joinerStyle(_palette);
    const qreal capHeight = ObKeyCap::capSize(_palette, QStringLiteral("x")).height();
    qreal x = 0;
    for (const QString& part : _parts) {
        const qreal partW = partWidth(part);
        if (isJoiner(part)) {
            painter.setFont(joiner.font);
            painter.setPen(joiner.color);
            painter.drawText(QRectF(x, 0, partW, natural.height()),
                             Qt::AlignCenter | Qt::TextSingleLine, part);
        } else {
            // The cap is centred together with its shadow, not by its face alone.
            const qreal top = (natural.height() - capHeight - ObKeyCap::kShadowOffset) / 2;
            ObKeyCap::paintCap(painter, QPointF(x, top), _palette, part);
        }
        x += partW + kGap;
    }
}

} // namespace tarvelo::app_core::design
