/*
 * Paints an outlined button with a download arrow and a label, and sizes it to fit that label. The
 * size hint and the painting use the same constants and label style, so they have to change
 * together. A new palette is stored and then triggers layout and repaint, while pressed, focused
 * and enabled states are read at paint time.
 */
#include "tarvelo/src/export/export_button.h"

#include "tarvelo_app_core/src/design/return_clicks.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tarvelo::exporting {
namespace {

constexpr int kPaddingX = 12;
constexpr int kPaddingY = 7;
constexpr int kIcon = 14;
constexpr int kGap = 7;

app_core::design::TextStyle labelStyle(const app_core::design::OnboardingPalette& palette) {
    return palette.chrome(13, palette.ink, 1.3, 0, QFont::DemiBold);
}

// An arrow down onto a tray.
void drawDownload(QPainter& painter, const QRectF& box, const QColor& color) {
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const qreal x = box.center().x();
    // In the 14 px box the shaft runs from y 1 to y 10, where the head's two strokes meet; the
    // tray takes the last 4 px.
    painter.drawLine(QPointF(x, box.top() + 1), QPointF(x, box.bottom() - 4));
    painter.drawPolyline(QPolygonF{QPointF(x - 4, box.bottom() - 8), QPointF(x, box.bottom() - 4),
                                   QPointF(x + 4, box.bottom() - 8)});
    painter.drawPolyline(QPolygonF{
        QPointF(box.left() + 1, box.bottom() - 4), QPointF(box.left() + 1, box.bottom()),
        QPointF(box.right() - 1, box.bottom()), QPointF(box.right() - 1, box.bottom() - 4)});
}

} // namespace

ExportButton::ExportButton(const app_core::design::LivePalette& palette, QWidget* parent)
    : QAbstractButton(parent)
    , _palette(palette.palette()) {
    app_core::design::clickOnReturn(this);
    setText(QStringLiteral("Export"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    palette.follow(this, [this](const app_core::design::OnboardingPalette& now) { recolour(now); });
}

void ExportButton::recolour(const app_core::design::OnboardingPalette& palette) {
    _palette = palette;
    // The label style comes from the palette, so a new palette may change the size hint as well as
    // the colours.
    updateGeometry();
    update();
}

QSize ExportButton::sizeHint() const {
    const app_core::design::TextStyle style = labelStyle(_palette);
    // 45 px plus the label's width, rounded up so that the last glyph is not cut; the height is at
    // least 28 px.
    return {kPaddingX * 2 + kIcon + kGap + qCeil(style.metrics().horizontalAdvance(text())),
            kPaddingY * 2 + qMax(kIcon, qCeil(style.lineBoxHeight()))};
}

void ExportButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The base class needs the event too: it releases a button that is disabled while held down.
    QAbstractButton::changeEvent(event);
}

void ExportButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 px outline is centred on its path, so half a pixel of inset keeps all of it inside the
    // widget.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath body;
    body.addRoundedRect(face, 8, 8);
    painter.fillPath(body, isDown() ? _palette.background : _palette.card);
    painter.setPen(QPen(hasFocus() ? _palette.accent : _palette.line, 1));
    painter.drawPath(body);

    const QColor ink = isEnabled() ? _palette.ink : _palette.ink3;
    const QRectF icon(kPaddingX, (height() - kIcon) / 2.0, kIcon, kIcon);
    drawDownload(painter, icon, ink);
    const app_core::design::TextStyle style = labelStyle(_palette);
    painter.setFont(style.font);
    painter.setPen(ink);
    // The text starts at x = 12 + 14 + 7 = 33, matching the size hint.
    painter.drawText(QRectF(icon.right() + kGap, 0, width() - icon.right() - kGap, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

} // namespace tarvelo::exporting
