#include "tarvelo/src/settings/settings_skeleton.h"

#include "tarvelo_app_core/src/design/vesk_mark.h"

#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace tarvelo::settings {
namespace {

constexpr int kCardHeight = 80;
constexpr int kGap = 16;

void placeholderRow(QPainter& painter, const QRectF& row, bool withCircle, const QColor& color) {
    painter.setBrush(color);
    qreal left = row.left();
    if (withCircle) {
        painter.drawEllipse(QRectF(left, row.center().y() - 19, 38, 38));
        left += 50;
    }
    // At a widget width of 600 the row runs from 16 to 584, which leaves 460 for text and bars of
    // 230 and 322; the circle takes 50 of that.
    const qreal textWidth = row.right() - 92 - 16 - left;
    painter.drawRoundedRect(QRectF(left, row.center().y() - 14, textWidth * 0.5, 11), 4, 4);
    painter.drawRoundedRect(QRectF(left, row.center().y() + 3, textWidth * 0.7, 11), 4, 4);
    painter.drawRoundedRect(QRectF(row.right() - 92, row.center().y() - 12.5, 92, 25), 8, 8);
}

} // namespace

SettingsSkeleton::SettingsSkeleton(const app_core::design::OnboardingPalette& palette,
                                   QWidget* parent)
    : QWidget(parent)
    , _palette(palette)
    , _animation(new QVariantAnimation(this)) {
    setMinimumHeight(3 * kCardHeight + 2 * kGap + 28);
    auto* mark = new app_core::design::ObVeskMark(palette.ink3, 16, {1, 1, 1}, this);
    mark->move(16, 12);
    auto* syncing = new QLabel(QStringLiteral("Syncing your settings…"), this);
    syncing->setTextFormat(Qt::PlainText);
    syncing->setFont(palette.chrome(12, palette.ink3).font);
    syncing->move(40, 10);
    // t runs up and down over 1.5 s each way; the opacity is 0.45 + 0.55 t.
    _animation->setStartValue(0.0);
    _animation->setKeyValueAt(0.5, 1.0);
    _animation->setEndValue(0.0);
    _animation->setDuration(3000);
    // Minus one repeats without end; start and end are both 0, so the loop has no jump.
    _animation->setLoopCount(-1);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
        _pulse = 0.45 + 0.55 * t.toReal();
        update();
    });
    _animation->start();
}

void SettingsSkeleton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    qreal top = 28;
    for (int card = 0; card < 3; ++card) {
        const QRectF box(0, top, width(), kCardHeight);
        // Opacity carries over from the previous card, whose placeholders lowered it; without this
        // reset the later frames would pulse too.
        painter.setOpacity(1);
        painter.setPen(QPen(_palette.line, 1));
        painter.setBrush(_palette.card);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.setOpacity(_pulse);
        painter.setPen(Qt::NoPen);
        placeholderRow(painter, box.adjusted(16, 0, -16, 0), card == 2, _palette.line);
        top += kCardHeight + kGap;
    }
}

} // namespace tarvelo::settings
