/*
 * Gives each rating a colour and draws its button by hand: a tinted rounded box with a key cap and
 * a label centred in it. The size hint and the painting add up the same parts, cap, gap and label,
 * so a change to that row belongs in both. The digit comes from the rating's own value.
 */
#include "tarvelo/src/review/rating_button.h"

#include "tarvelo/src/settings/status_colors.h"
#include "tarvelo_app_core/src/design/key_cap.h"
#include "tarvelo_app_core/src/review/review_controller.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvelo::review {
namespace {

constexpr qreal kCapGap = 10;
constexpr qreal kPadding = 12;

QString digitOf(api::Rating rating) {
    return QString::number(api::ratingValue(rating));
}

} // namespace

QColor ratingColor(api::Rating rating, bool dark) {
    QColor color;
    switch (rating) {
    case api::Rating::again:
        color = settings::failureRed();
        break;
    case api::Rating::hard:
        color = settings::warningAmber();
        break;
    case api::Rating::good:
        color = settings::grantedGreen();
        break;
    case api::Rating::easy:
        color = settings::infoSlate();
        break;
    }
    if (!dark)
        return color;
    // Moves a channel 45 % of the way to 255: 100 becomes 100 + 70 = 170, and 255 stays 255.
    const auto towardsWhite = [](int channel) { return channel + qRound((255 - channel) * 0.45); };
    return QColor(towardsWhite(color.red()), towardsWhite(color.green()),
                  towardsWhite(color.blue()));
}

RatingButton::RatingButton(const app_core::design::OnboardingPalette& palette, api::Rating rating,
                           QWidget* parent)
    : QAbstractButton(parent)
    , _palette(palette)
    , _rating(rating) {
    // sizeHint() and paintEvent() read the label back through text().
    setText(app_core::ratingLabel(rating));
    setAccessibleName(app_core::ratingLabel(rating) + QStringLiteral(" (key ") + digitOf(rating) +
                      QStringLiteral(")"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the hover tint in paintEvent()
    // relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RatingButton::sizeHint() const {
    const QSizeF cap = app_core::design::ObKeyCap::capSize(_palette, digitOf(_rating));
    const qreal label = _palette.chrome(15).metrics().horizontalAdvance(text());
    return {int(kPadding * 2 + cap.width() + kCapGap + label), kMinHeight};
}

QSize RatingButton::minimumSizeHint() const {
    // A minimum width of zero lets a narrow row squeeze its buttons instead of forcing the card
    // wider.
    return {0, kMinHeight};
}

void RatingButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ratingColor(_rating, _palette.isDark);
    QColor fill = color;
    // Pressed is tested first, since a pressed button is usually under the mouse too.
    fill.setAlphaF(isDown() ? 0.22 : underMouse() ? 0.14 : 0.08);
    QPainterPath outline;
    // The half-unit inset centres the 1-wide outline on whole pixels, so it stays sharp and inside
    // the widget.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(outline, fill);
    painter.setPen(QPen(color, 1));
    painter.drawPath(outline);

    const QString digit = digitOf(_rating);
    const QSizeF cap = app_core::design::ObKeyCap::capSize(_palette, digit);
    const app_core::design::TextStyle label = _palette.chrome(15, color, 1.3, 0, QFont::DemiBold);
    const qreal labelWidth = label.metrics().horizontalAdvance(text());
    const qreal total = cap.width() + kCapGap + labelWidth;
    // With width 200, a cap 20 wide and a label of 50, the total is 80, so the cap starts at 60
    // and the label at 90.
    const qreal left = (width() - total) / 2;
    app_core::design::ObKeyCap::paintCap(painter, QPointF(left, (height() - cap.height()) / 2),
                                         _palette, digit);
    painter.setFont(label.font);
    painter.setPen(label.color);
    // The extra unit of width leaves room for rounding, so the last letter is not clipped.
    painter.drawText(QRectF(left + cap.width() + kCapGap, 0, labelWidth + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace tarvelo::review
