/*
 * Paints the capture story as a pure function of loop time on a fixed canvas that is scaled to the
 * widget. An endless animation supplies the time and requests repaints; with reduced motion it
 * stops and loopTime() returns the still moment. paintFrame() works out how far the Save button is
 * pressed, then calls the part painters from back to front, and each takes its own fade from an
 * envelope over the same time. The word's position is measured with the layout helper that also
 * draws the sentence, so the cursor lands on the drawn text.
 */
#include "tarvelo/src/onboarding/capture_loop_vignette.h"

#include "tarvelo/src/onboarding/capture_loop_timing.h"
#include "tarvelo/src/onboarding/onboarding_painters.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>

namespace tarvelo::onboarding {
namespace {

using namespace loop_timing;
using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

const QString kSentence = QStringLiteral("Capture \u201c") + QStringLiteral("epiphany") +
                          QStringLiteral("\u201d in context, vesk it back before it fades.");
// Character positions in kSentence, end exclusive: "Capture " and the opening quote take 0 to 8,
// the eight letters of the word 9 to 16. They must change together with the sentence.
constexpr int kWordStart = 9;
constexpr int kWordEnd = 17;
const QString kDefinition = QStringLiteral("A moment of sudden revelation or insight.");
const QPointF kSentenceOrigin(46, 36);
const QRectF kLaptop(26, 18, 198, 120);
const QPointF kOverlayOrigin(96, 46);
constexpr qreal kOverlayWidth = 158;
constexpr qreal kOverlayHeight = 94;
// The Save chip inside the overlay; the cursor's second stop (218, 122) is on it.
const QRectF kSaveChip(108, 67, 38, 18);
const QRectF kPhone(520 - 24 - 96, 18, 96, 150);
const QColor kNearBlack(0x14, 0x14, 0x16);

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// Flattens a translucent colour onto an opaque one. The result has alpha 1, so whatever was
// painted earlier does not show through it.
QColor over(const QColor& top, const QColor& bottom) {
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a), 1);
}

// Amount 0 gives `from` and 1 gives `to`; the alpha of both is ignored and the result is opaque.
QColor mix(const QColor& from, const QColor& to, qreal amount) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount, 1);
}

// The laptop sentence laid out as on the canvas, its first line at (0, 0).
void layoutSentence(QTextLayout& layout, const OnboardingPalette& palette) {
    layout.setFont(palette.body(12).font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal lineHeight = 12 * 1.45;
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before height() is read, since setting it is what fills the line
        // with text. Each line is then centred in a slot of 17.4 units, so the second slot starts
        // at 17.4 whatever the font's natural height.
        line.setLineWidth(162);
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
    }
    layout.endLayout();
}

} // namespace

CaptureLoopVignette::CaptureLoopVignette(const LivePalette& palette,
                                         platform::MotionPreference& motion, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _motion(&motion)
    , _loop(new QVariantAnimation(this)) {
    _loop->setStartValue(0.0);
    _loop->setEndValue(1.0);
    _loop->setDuration(kLoopMs);
    _loop->setLoopCount(-1);
    connect(_loop, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&motion, &platform::MotionPreference::changed, this,
            &CaptureLoopVignette::followMotionPreference);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The changed signal reports later switches only, so the current preference is applied here,
    // which also starts the loop.
    followMotionPreference();
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void CaptureLoopVignette::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    update();
}

void CaptureLoopVignette::followMotionPreference() {
    // If the preference object is gone the pointer is null and the loop runs as usual.
    if (_motion && _motion->reduceMotion())
        _loop->stop();
    else if (_loop->state() != QAbstractAnimation::Running)
        _loop->start();
    // Stopping the animation sends no valueChanged, so without this the last moving frame would
    // stay in place of the still one.
    update();
}

bool CaptureLoopVignette::isAnimating() const {
    return _loop->state() == QAbstractAnimation::Running;
}

qreal CaptureLoopVignette::loopTime() const {
    // A stopped animation keeps the value it stopped at, which could be any moment of the story.
    // At kStillT the highlight, overlay, phone card and cursor are all fully shown.
    if (!isAnimating())
        return kStillT;
    return _loop->currentValue().toReal();
}

int CaptureLoopVignette::heightForWidth(int width) const {
    // Keeps the canvas proportions: a width of 260 gives a height of 94.
    return qRound(width * kCanvasHeight / kCanvasWidth);
}

QSize CaptureLoopVignette::sizeHint() const {
    return QSize(int(kCanvasWidth), int(kCanvasHeight));
}

QPointF CaptureLoopVignette::cursorTarget() {
    if (!_cursorTarget) {
        QTextLayout layout(kSentence);
        layoutSentence(layout, _palette);
        QPointF centre(84, 7); // the middle of (60, 0)–(108, 14) when the word has no box
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // Skips lines that end before the word, so the first line left is the one that holds
            // its start.
            if (line.textStart() + line.textLength() <= kWordStart)
                continue;
            const qreal left = line.cursorToX(kWordStart);
            const qreal right =
                line.cursorToX(std::min(kWordEnd, line.textStart() + line.textLength()));
            centre = QPointF((left + right) / 2, line.y() + line.height() / 2);
            break;
        }
        // Moves the point from layout to canvas coordinates, with the tip set one unit up and
        // left. The fallback centre (84, 7) becomes (129, 42).
        _cursorTarget = centre + kSentenceOrigin - QPointF(1, 1);
    }
    return *_cursorTarget;
}

void CaptureLoopVignette::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The scale follows the width alone and spare height is split above and below. A widget of
    // 1040 x 400 gets scale 2, a scene 376 high and an offset of 12. The translation comes before
    // the scaling, so it counts in widget units.
    const qreal scale = width() / kCanvasWidth;
    painter.translate(0, (height() - kCanvasHeight * scale) / 2);
    painter.scale(scale, scale);
    paintFrame(painter, loopTime());
}

void CaptureLoopVignette::paintFrame(QPainter& painter, qreal t) {
    // Worked out once and handed to both the overlay and the cursor, so the chip and the arrow go
    // down together.
    const qreal k = press(t);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kCanvasWidth, kCanvasHeight), 8, 8);
    painter.setClipPath(clip);
    // The order is the stacking: the overlay covers part of the laptop and reaches past its right
    // edge, and the cursor passes over everything.
    paintBackground(painter);
    paintLaptop(painter, t);
    paintMiniOverlay(painter, t, k);
    paintBroadcast(painter, t);
    paintPhone(painter, t);
    paintCursor(painter, t, k);
    painter.restore();
    // The outline is drawn after restore(), because the rounded clip would cut into it. The
    // half-unit inset keeps a line of width 1 wholly inside the canvas.
    painter.setPen(QPen(_palette.line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, kCanvasWidth - 1, kCanvasHeight - 1), 8, 8);
}

void CaptureLoopVignette::paintBackground(QPainter& painter) const {
    QLinearGradient gradient(0, 0, kCanvasWidth, kCanvasHeight);
    gradient.setColorAt(0, over(withAlpha(_palette.tint, 0.5), _palette.card));
    gradient.setColorAt(0.55, _palette.background);
    gradient.setColorAt(1, over(_palette.tint, _palette.card));
    painter.fillRect(QRectF(0, 0, kCanvasWidth, kCanvasHeight), gradient);
}

void CaptureLoopVignette::paintLaptop(QPainter& painter, qreal t) const {
    const QColor edge = withAlpha(_palette.edge, 0.5);
    QPainterPath screen;
    // Corners 12 at the top, 7 at the bottom.
    const QRectF r = kLaptop;
    // The path runs clockwise from the left edge. Each arcTo box is twice the corner radius wide,
    // 24 for 12 and 14 for 7, and the sweep of -90 is clockwise because Qt counts angles
    // counter-clockwise.
    screen.moveTo(r.left(), r.top() + 12);
    screen.arcTo(QRectF(r.left(), r.top(), 24, 24), 180, -90);
    screen.lineTo(r.right() - 12, r.top());
    screen.arcTo(QRectF(r.right() - 24, r.top(), 24, 24), 90, -90);
    screen.lineTo(r.right(), r.bottom() - 7);
    screen.arcTo(QRectF(r.right() - 14, r.bottom() - 14, 14, 14), 0, -90);
    screen.lineTo(r.left() + 7, r.bottom());
    screen.arcTo(QRectF(r.left(), r.bottom() - 14, 14, 14), 270, -90);
    screen.closeSubpath();
    painter.fillPath(screen.translated(2, 2), edge);
    painter.fillPath(screen, _palette.card);
    painter.strokePath(screen, QPen(edge, 1));

    const qreal h = env(t, 0.16, 0.22, 0.84, 0.94);
    QTextLayout layout(kSentence);
    QTextCharFormat word;
    word.setFontWeight(600);
    word.setForeground(_palette.ink);
    if (h > 0) {
        if (_palette.isDark) {
            // In the dark theme the background stays opaque and goes from 70 % to 88 % accent, 79
            // % at h = 0.5. The light theme fades the highlight's alpha instead.
            word.setBackground(mix(_palette.card, _palette.accent, 0.7 + 0.18 * h));
            word.setForeground(_palette.onAccent);
        } else {
            word.setBackground(withAlpha(_palette.highlight, h));
        }
    }
    // Formats go in before the lines are laid out, as the heavier weight changes the word's width
    // and with it the wrapping.
    layout.setFormats({QTextLayout::FormatRange{kWordStart, kWordEnd - kWordStart, word}});
    layoutSentence(layout, _palette);
    // Colours the text outside the word; the word's format brings its own foreground.
    painter.setPen(_palette.isDark ? withAlpha(_palette.ink, 0.88) : _palette.ink2);
    layout.draw(&painter, kSentenceOrigin);
}

void CaptureLoopVignette::paintMiniOverlay(QPainter& painter, qreal t, qreal k) const {
    const qreal a = ease(env(t, 0.22, 0.30, 0.84, 0.94));
    if (a <= 0)
        return;
    painter.save();
    painter.setOpacity(a);
    // The card rises into place while it fades in: at a = 0.5 it is 4 units low and at 99 % size.
    // Scaling after the translation keeps the card's top left corner as the fixed point.
    painter.translate(kOverlayOrigin + QPointF(0, (1 - a) * 8));
    painter.scale(0.98 + 0.02 * a, 0.98 + 0.02 * a);
    const QRectF card(0, 0, kOverlayWidth, kOverlayHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawRoundedRect(card.translated(0, 3).adjusted(-1, 0, 1, 1), 13, 13);
    painter.setBrush(over(_palette.overlayTint, _palette.card));
    painter.setPen(QPen(_palette.isDark ? _palette.overlayEdge : _palette.line, 1));
    painter.drawRoundedRect(card, 12, 12);

    painter.setFont(_palette.display(_palette.overlayInk, 17).font);
    painter.setPen(_palette.overlayInk);
    painter.drawText(QRectF(12, 8, kOverlayWidth - 24, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("epiphany"));
    painter.fillRect(QRectF(12, 35, kOverlayWidth - 24, 1), _palette.overlayRule);
    painter.setFont(_palette.body(8.7).font);
    painter.drawText(QRectF(12, 40, kOverlayWidth - 24, 26), Qt::TextWordWrap, kDefinition);

    // Pressing slides the chip towards its hard shadow until, at k = 1, it lies exactly where the
    // shadow was. The shadow is left out past the halfway point, between t 0.425 and 0.455.
    const QRectF chip = kSaveChip.translated(1.5 * k, 1.5 * k);
    if (k <= 0.5) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(_palette.edge);
        painter.drawRoundedRect(kSaveChip.translated(1.5, 1.5), 6, 6);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(_palette.accent);
    painter.drawRoundedRect(chip, 6, 6);
    painter.setFont(_palette.chrome(9, std::nullopt, 1.3, 0, QFont::Bold).font);
    painter.setPen(_palette.onAccent);
    painter.drawText(chip, Qt::AlignCenter, QStringLiteral("Save"));
    painter.restore();
}

void CaptureLoopVignette::paintBroadcast(QPainter& painter, qreal t) {
    const qreal v = ease(env(t, 0.47, 0.55, 0.82, 0.94));
    if (v <= 0)
        return;
    // The pulse has its own clock inside the loop. At t = 0.635 it is half done, and the outermost
    // ring, delayed by 0.32, starts near t = 0.583.
    const auto rings = workingVeskOpacities(ramp(t, 0.49, 0.78));
    _mark.setLook(_palette.accent, {rings[0], rings[1], rings[2]});
    painter.save();
    painter.setOpacity(v);
    const QRectF box(263, 30, 120, 120);
    _mark.paint(painter, QRectF(box.center() - QPointF(29, 29), QSizeF(58, 58)));
    painter.restore();
}

void CaptureLoopVignette::paintPhone(QPainter& painter, qreal t) const {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(kPhone.translated(0, 3), 10, 10);
    painter.setBrush(kNearBlack);
    painter.drawRoundedRect(kPhone, 10, 10);
    const QRectF screen = kPhone.adjusted(4, 4, -4, -4);
    painter.setBrush(_palette.background);
    painter.drawRoundedRect(screen, 8, 8);
    painter.setBrush(kNearBlack);
    painter.drawRoundedRect(QRectF(screen.center().x() - 15, screen.top() + 4, 30, 8), 4, 4);

    const qreal s = ease(env(t, 0.66, 0.78, 0.88, 0.98));
    if (s > 0) {
        // Opacity and offset apply to the review card alone, as the phone's body is already
        // painted. The restore() at the end undoes both.
        painter.setOpacity(s);
        painter.translate(0, (1 - s) * 5);
        const qreal left = screen.left() + 7;
        const qreal width = screen.width() - 14;
        painter.setFont(_palette.mono(_palette.ink3, 6).font);
        painter.setPen(_palette.ink3);
        painter.drawText(QRectF(left, screen.top() + 18, width, 9), Qt::AlignLeft,
                         QStringLiteral("3 / 12"));
        const QRectF bar(left, screen.top() + 30, width, 2);
        painter.fillRect(bar, _palette.line);
        // A quarter of the bar, to agree with the "3 / 12" above it.
        painter.fillRect(QRectF(bar.left(), bar.top(), bar.width() / 4, 2), _palette.accent);
        const QRectF card(left, screen.top() + 40, width, 72);
        painter.setBrush(_palette.card);
        painter.setPen(QPen(_palette.line, 1));
        painter.drawRoundedRect(card, 9, 9);
        painter.setFont(_palette.display(_palette.ink, 12).font);
        painter.setPen(_palette.ink);
        painter.drawText(card.adjusted(7, 8, -7, 0), Qt::AlignLeft, QStringLiteral("epiphany"));
        painter.setFont(_palette.body(7).font);
        painter.setPen(_palette.ink2);
        const QRectF definition = card.adjusted(7, 28, -7, -6);
        // Read after setFont(), so the spacing and the layout below both use the definition's
        // font.
        const QFontMetricsF metrics(painter.font());
        // At most three lines.
        QTextLayout layout(kDefinition, painter.font());
        layout.beginLayout();
        qreal y = 0;
        // Text past the third line gets no QTextLine and is simply not drawn. A shorter definition
        // ends the loop early through the invalid line.
        for (int line = 0; line < 3; ++line) {
            QTextLine textLine = layout.createLine();
            if (!textLine.isValid())
                break;
            textLine.setLineWidth(definition.width());
            textLine.setPosition(QPointF(0, y));
            y += metrics.lineSpacing();
        }
        layout.endLayout();
        layout.draw(&painter, definition.topLeft());
    }
    painter.restore();
}

void CaptureLoopVignette::paintCursor(QPainter& painter, qreal t, qreal k) {
    const qreal opacity = env(t, 0.03, 0.11, 0.88, 0.98);
    if (opacity <= 0)
        return;
    const QPointF target = cursorTarget();
    QPointF tip;
    // The first leg reaches the word at 0.20 and rests there; the second leaves at 0.27 and
    // reaches Save at 0.40, just before press() starts at 0.41. Both legs give `target` at 0.27,
    // so the arrow does not jump where they meet.
    if (t < 0.27) {
        const qreal u = ease(ramp(t, 0.05, 0.20));
        tip = QPointF(64, 116) + (target - QPointF(64, 116)) * u;
    } else {
        const qreal u = ease(ramp(t, 0.27, 0.40));
        tip = target + (QPointF(218, 122) - target) * u;
    }
    painter.save();
    painter.setOpacity(opacity);
    paintCursorArrow(painter, tip, 15, _palette.ink, 1 - 0.18 * k);
    painter.restore();
}

} // namespace tarvelo::onboarding
