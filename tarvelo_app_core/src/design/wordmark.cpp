/*
 * Paints the name, its accent full stop and, if asked, the mark in one row. The size hint and the
 * painting both measure through nameStyle and nameWidth, so they agree on where the text ends. The
 * widget paints from its own copy of the palette, which recolour replaces when the followed
 * palette changes.
 */
#include "tarvelo_app_core/src/design/wordmark.h"

#include <QPainter>
#include <QtMath>

namespace tarvelo::app_core::design {
namespace {

const QString kName = QStringLiteral("Tarvelo");
const QString kStop = QStringLiteral(".");

} // namespace

ObWordmark::ObWordmark(const LivePalette& palette, bool showMark, qreal size, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _showMark(showMark)
    , _size(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(kName);
    _mark.setLook(_palette.accent, {1, 1, 1});
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void ObWordmark::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    // The painter keeps its drawing in the old colour until told otherwise, while the text style
    // is rebuilt on each paint.
    _mark.setLook(_palette.accent, {1, 1, 1});
    update();
}

TextStyle ObWordmark::nameStyle() const {
    return _palette.display(_palette.ink, _size, 1.0, -0.01 * _size, QFont::DemiBold);
}

qreal ObWordmark::nameWidth() const {
    return nameStyle().metrics().horizontalAdvance(kName + kStop);
}

QSize ObWordmark::sizeHint() const {
    qreal width = nameWidth();
    qreal height = nameStyle().lineBoxHeight();
    if (_showMark) {
        // At size 100 the mark adds a gap of 42 and a square of 118, and the height becomes at
        // least 118.
        width += 0.42 * _size + 1.18 * _size;
        height = qMax(height, 1.18 * _size);
    }
    return {qCeil(width), qCeil(height)};
}

void ObWordmark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TextStyle style = nameStyle();
    // With a height of 40, an ascent of 20 and a descent of 6, the baseline lands at 20 − 13 + 20
    // = 27.
    const QFontMetricsF metrics = style.metrics();
    // The glyphs sit centred in their line box, the line box centred in the row.
    const qreal baseline =
        height() / 2.0 - (metrics.ascent() + metrics.descent()) / 2.0 + metrics.ascent();
    painter.setFont(style.font);
    painter.setPen(_palette.ink);
    painter.drawText(QPointF(0, baseline), kName);
    painter.setPen(_palette.accent);
    painter.drawText(QPointF(metrics.horizontalAdvance(kName), baseline), kStop);
    if (_showMark) {
        const qreal side = 1.18 * _size;
        // The gap and side factors must match those in sizeHint, or the mark would no longer fit
        // the reserved width.
        const qreal left = nameWidth() + 0.42 * _size;
        _mark.paint(painter, QRectF(left, (height() - side) / 2.0, side, side));
    }
}

} // namespace tarvelo::app_core::design
