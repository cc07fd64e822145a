/*
 * Draws the three-ring mark by writing a small SVG document for one colour and three opacities and
 * letting QSvgRenderer scale it. VeskPainter keeps the renderer and replaces it only when the look
 * changes, and ObVeskMark wraps one painter in a fixed-size widget. setLook has to come before
 * paint, which draws nothing until then.
 */
#include "tarvelo_app_core/src/design/vesk_mark.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace tarvelo::app_core::design {
namespace {

// One elliptical arc. The radii must be able to span the two ends: the outer ring covers 18.7 −
// 9.3 = 9.4 vertically, within twice its vertical radius of 5.0. SVG would otherwise enlarge the
// radii.
struct Ring {
    QPointF start;
    QPointF end;
    QPointF radii;
};

// Outer to inner, in the mark's own 28 × 28 drawing space.
constexpr Ring kRings[] = {
    {{20.2, 18.7}, {20.2, 9.3}, {6.5, 5.0}},
    {{13.8, 17.7}, {13.8, 10.3}, {5.0, 4.1}},
    {{8.3, 16.0}, {8.3, 12.0}, {2.3, 2.3}},
};

// The group transform scales before it shifts: x = 20.2 lands at 20.2 × 1.25 − 3.08 = 22.17, and
// the 1.6 stroke becomes 2 units wide.
QByteArray svgFor(const QColor& color, const std::array<qreal, 3>& opacities) {
    QString svg =
        QStringLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' width='28' height='28' viewBox='0 0 28 28'>"
            "<g transform='translate(-3.08 -3.5) scale(1.25)' fill='none' stroke-width='1.6' "
            "stroke-linecap='round' stroke='%1'>")
            .arg(color.name(QColor::HexRgb));
    for (int i = 0; i < 3; ++i) {
        const Ring& ring = kRings[i];
        // Small arc, clockwise, no rotation.
        svg += QStringLiteral("<path stroke-opacity='%1' d='M %2 %3 A %4 %5 0 0 1 %6 %7'/>")
                   .arg(opacities[i])
                   .arg(ring.start.x())
                   .arg(ring.start.y())
                   .arg(ring.radii.x())
                   .arg(ring.radii.y())
                   .arg(ring.end.x())
                   .arg(ring.end.y());
    }
    svg += QStringLiteral("</g></svg>");
    return svg.toUtf8();
}

} // namespace

// Constructor and destructor are defined here because the unique_ptr needs the complete
// QSvgRenderer type to delete it, and the header only declares that class.
VeskPainter::VeskPainter() = default;
VeskPainter::~VeskPainter() = default;

// For example, {1.4, 0.5} gives {1, 0.5, 1}: clamped, kept, and filled in. Entries after the third
// are ignored.
std::array<qreal, 3> VeskPainter::ringOpacities(const QList<qreal>& opacities) {
    std::array<qreal, 3> rings{1, 1, 1};
    for (int i = 0; i < 3 && i < opacities.size(); ++i)
        rings[i] = qBound(0.0, opacities[i], 1.0);
    return rings;
}

void VeskPainter::setLook(const QColor& color, const QList<qreal>& opacities) {
    const std::array<qreal, 3> rings = ringOpacities(opacities);
    if (_renderer && color == _color && rings == _opacities)
        return;
    _color = color;
    _opacities = rings;
    _renderer = std::make_unique<QSvgRenderer>(svgFor(color, rings));
}

void VeskPainter::paint(QPainter& painter, const QRectF& square) const {
    if (!_renderer)
        return;
    // The drawing space is 28 units square; scaling it to the target does the rest.
    _renderer->render(&painter, square);
}

ObVeskMark::ObVeskMark(const QColor& color, qreal size, const QList<qreal>& opacities,
                       QWidget* parent)
    : QWidget(parent)
    , _size(size) {
    setLook(color, opacities);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ObVeskMark::setLook(const QColor& color, const QList<qreal>& opacities) {
    // Compares the opacities as drawn, so {1} and {1, 1, 1} count as equal and cause no repaint.
    // This has to run before the fields are overwritten.
    const bool changed = color != _color || VeskPainter::ringOpacities(opacities) !=
                                                VeskPainter::ringOpacities(_opacities);
    _color = color;
    _opacities = opacities;
    _painter.setLook(color, opacities);
    if (changed)
        update();
}

QSize ObVeskMark::sizeHint() const {
    const int side = qCeil(_size);
    return {side, side};
}

void ObVeskMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    // Centres the largest square that fits: a 40 × 28 widget gets a side of 28 and a left edge of
    // 6.
    _painter.paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

} // namespace tarvelo::app_core::design
