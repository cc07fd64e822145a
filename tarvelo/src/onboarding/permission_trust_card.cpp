/*
 * Paints a sample capture card of fixed size entirely in paintEvent(), without child widgets. The
 * palette and the Edit flag are the state it draws from; recolour() and setShowEdit() store a new
 * value and ask for a repaint. Painting runs from back to front: shadow, card, word and shield,
 * sentence, mask, then the action chips. The mask and the second chip are placed from measured
 * text widths, so the steps before them must run first.
 */
#include "tarvelo/src/onboarding/permission_trust_card.h"

#include "tarvelo/src/onboarding/onboarding_painters.h"

#include <QPainter>
#include <QTextLayout>

namespace tarvelo::onboarding {
namespace {

using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

constexpr int kHeight = 150;
constexpr qreal kPadding = 16;
const QColor kAmber = QColor::fromRgba(0xFFA8741E);

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

QColor over(const QColor& top, const QColor& bottom) {
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a), 1);
}

// Draws one action chip with its left edge at x; answers its width.
qreal paintAction(QPainter& painter, const OnboardingPalette& palette, qreal x, qreal y,
                  const QString& label, bool filled) {
    QFont font = palette.chrome(12).font;
    font.setWeight(filled ? QFont::DemiBold : QFont::Medium);
    // The chip follows its label's width in the weight just set, plus 10 on either side: a label
    // 30 wide makes a chip of 50. Measuring before setting the weight would give the wrong width.
    const qreal width = QFontMetricsF(font).horizontalAdvance(label) + 20;
    const QRectF chip(x, y, width, 26);
    painter.setFont(font);
    if (filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.accent);
        painter.drawRoundedRect(chip, 6, 6);
        painter.setPen(palette.onAccent);
    } else {
        painter.setPen(QPen(palette.line, 1));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles the path it follows, so the outline is pulled in by half its width to
        // stay inside the chip and match the filled one's size.
        painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.setPen(palette.ink2);
    }
    painter.drawText(chip, Qt::AlignCenter, label);
    return width;
}

} // namespace

PermissionTrustCard::PermissionTrustCard(const LivePalette& palette, bool showEdit, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _showEdit(showEdit) {
    // The widget is 256 × 164: the card's height of 150 plus 14 for the shadow. A virtual call
    // made in a constructor resolves to this class's own sizeHint().
    setFixedSize(sizeHint());
    // Later palettes arrive through recolour(); the copy taken above gives painting its colours
    // until then.
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void PermissionTrustCard::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    update();
}

void PermissionTrustCard::setShowEdit(bool showEdit) {
    // The permission screen passes this flag on every refresh, so an unchanged value returns early
    // and costs no repaint.
    if (showEdit == _showEdit)
        return;
    _showEdit = showEdit;
    update();
}

QSize PermissionTrustCard::sizeHint() const {
    // Room below the card for its soft shadow.
    return QSize(kWidth, kHeight + 14);
}

void PermissionTrustCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0.5, 0.5, kWidth - 1, kHeight - 1);

    const QColor shadow = _palette.isDark ? QColor(0, 0, 0, 140) : withAlpha(_palette.accent, 0.28);
    // Six faint layers stack into a soft edge. Each next one is 1 narrower on both sides and 1
    // lower, from a bottom 4 below the card to one 9 below. The strip right under the card is
    // covered by all six and the lowest by just the last, so the shadow fades downwards. The
    // deepest reaches 158.5, within the widget's 164.
    for (int ring = 0; ring < 6; ++ring) {
        QColor layer = shadow;
        layer.setAlphaF(shadow.alphaF() / 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer);
        painter.drawRoundedRect(card.adjusted(6 + ring, 10 + ring, -6 - ring, 4 + ring), 9, 9);
    }
    painter.setBrush(_palette.card);
    painter.setPen(QPen(over(withAlpha(_palette.accent, 0.32), _palette.line), 1));
    painter.drawRoundedRect(card, 9, 9);

    QFont word = _palette.display(_palette.accent, 22).font;
    word.setItalic(true);
    painter.setFont(word);
    painter.setPen(_palette.accent);
    painter.drawText(QRectF(kPadding, 12, kWidth - 2 * kPadding, 30),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("epiphany"));
    paintShieldTick(painter, QRectF(kWidth - kPadding - 20, 15, 20, 23));

    // The sentence: a captured word on amber, a private word masked.
    const QFont body = _palette.body(12.5).font;
    const QString before = QStringLiteral("a sudden ");
    const QString captured = QStringLiteral("epiphany");
    const QString after = QStringLiteral(" in the note to ");
    // A text layout lets one line mix two formats and still be measured as a whole for the mask
    // that follows it.
    QTextLayout layout(before + captured + after, body);
    QTextCharFormat highlight;
    QFont capturedFont = body;
    capturedFont.setItalic(true);
    capturedFont.setWeight(QFont::DemiBold);
    highlight.setFont(capturedFont);
    highlight.setForeground(withAlpha(_palette.ink, 0.85));
    highlight.setBackground(withAlpha(kAmber, 0.30));
    // The range is computed from the strings, here start 9 and length 8, so rewording the sentence
    // keeps the highlight on the captured word.
    layout.setFormats(
        {QTextLayout::FormatRange{int(before.size()), int(captured.size()), highlight}});
    layout.beginLayout();
    // A single line is created, so the sentence must fit in 256 - 32 = 224; words that wrapped
    // past it would not be drawn.
    QTextLine line = layout.createLine();
    line.setLineWidth(kWidth - 2 * kPadding);
    layout.endLayout();
    const QPointF sentenceAt(kPadding, 54);
    painter.setPen(withAlpha(_palette.ink, 0.60));
    layout.draw(&painter, sentenceAt);

    const qreal maskX = sentenceAt.x() + line.naturalTextWidth() + 2;
    QFont maskFont = _palette.body(9.5).font;
    maskFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    const QString dots = QStringLiteral("••••••");
    const qreal maskWidth = QFontMetricsF(maskFont).horizontalAdvance(dots) + 8;
    // The mask starts 2 after the sentence and is centred on its line: with a line height of 20,
    // its 14 sit 3 below the line's top.
    const QRectF mask(maskX, sentenceAt.y() + (line.height() - 14) / 2, maskWidth, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(_palette.ink, 0.18));
    painter.drawRoundedRect(mask, 3, 3);
    painter.setFont(maskFont);
    painter.setPen(withAlpha(_palette.ink, 0.50));
    painter.drawText(mask, Qt::AlignCenter, dots);

    // The chips are 26 high and rest on the bottom padding: 150 - 16 - 26 puts their top at 108.
    const qreal actionsY = kHeight - kPadding - 26;
    const qreal saveWidth =
        paintAction(painter, _palette, kPadding, actionsY, QStringLiteral("Save"), true);
    // Edit starts 9 after Save's measured right edge, so a Save chip 50 wide puts it at 75. Save
    // stays in place when Edit is hidden.
    if (_showEdit)
        paintAction(painter, _palette, kPadding + saveWidth + 9, actionsY, QStringLiteral("Edit"),
                    false);
}

} // namespace tarvelo::onboarding
