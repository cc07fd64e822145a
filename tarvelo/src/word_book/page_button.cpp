/*
 * Draws a flat button by hand, with its colour and font supplied through `setLook`. `sizeHint` and
 * `paintEvent` use the same padding, icon size and gap, so a change to one layout must be made in
 * the other or the label no longer fits.
 */
#include "tarvelo/src/word_book/page_button.h"

#include <QFontMetrics>
#include <QPainter>

namespace tarvelo::word_book {
namespace {

constexpr int kIconGap = 6;

} // namespace

PageButton::PageButton(const QString& label, std::optional<PageIcon> icon, Look look,
                       std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent)
    , _icon(icon)
    , _look(look) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Calling an empty `std::function` throws, so nothing is connected without a callback.
    if (onPressed)
        connect(this, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
}

void PageButton::setLook(const QColor& color, const QFont& font) {
    _color = color;
    setFont(font);
    // The size policy is fixed to the hint, which depends on the font, so the layout has to ask
    // for it again.
    updateGeometry();
    update();
}

int PageButton::iconSize() const {
    return QFontMetrics(font()).height();
}

// An outlined button with an icon, a label 40 px wide and a font 16 px high is 40 + 28 + 16 + 6 =
// 90 px wide and 16 + 14 = 30 px high.
QSize PageButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text()) + 2 * padding();
    if (_icon)
        width += iconSize() + kIconGap;
    const int height = metrics.height() + (_look == Look::outlined ? 14 : 8);
    return {width, height};
}

void PageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? (isDown() ? 0.7 : 1.0) : 0.45);
    if (_look == Look::outlined) {
        painter.setPen(QPen(_color, 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the 1 px line within the edge pixels, so it is neither
        // blurred nor cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    const QFontMetrics metrics(font());
    int x = padding();
    if (_icon) {
        const int size = iconSize();
        paintPageIcon(painter, *_icon, QRectF(x, (height() - size) / 2.0, size, size), _color);
        x += size + kIconGap;
    }
    painter.setPen(_color);
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace tarvelo::word_book
