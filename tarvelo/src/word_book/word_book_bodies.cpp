/*
 * Draws and lays out four widgets: pulsing placeholder rows, a painted book, an invitation to
 * capture a word and a message with one button. Their constructors copy the current palette and
 * register a callback with the live one, which ends in recolour. The painted widgets read the copy
 * in paintEvent, so recolour just asks for a repaint; the composed ones push fonts and colours
 * into their labels. The invitation and the message start with the layout in place, and later
 * setter calls change their texts.
 */
#include "tarvelo/src/word_book/word_book_bodies.h"

#include "tarvelo_app_core/src/design/key_combo.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/text_label.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tarvelo::word_book {

using app_core::design::applyTextStyle;

using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

namespace {

constexpr int kSkeletonRowHeight = 86;
constexpr int kSkeletonGap = 12;
// The width of each row's title bar as a share of the row, indexed by row number, so it needs as
// many entries as paintEvent draws rows. The painting caps a share at 0.5: the three rows end up
// at 0.5, 0.44 and 0.5.
constexpr qreal kTitleFactors[] = {0.62, 0.44, 0.7};

// Plain text format keeps markup in a text from being interpreted: angle brackets appear as typed.
QLabel* centredLabel(QWidget* parent, bool wrap) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(wrap);
    return label;
}

} // namespace

// Sets the pulse up but does not start it; showEvent and hideEvent run it, so a skeleton that is
// not shown causes no repaints.
SkeletonList::SkeletonList(const LivePalette& palette, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _pulse(new QVariantAnimation(this)) {
    // One way takes 1400 ms; the pulse then runs back, for as long as it shows.
    _pulse->setStartValue(0.45);
    // The peak lies halfway and the end value equals the start, so the loop restarts without a
    // jump. The easing runs over the whole 2800 ms, not over each half: at 700 ms it has reached
    // about 0.15, which gives an opacity near 0.61, and at 1400 ms exactly 0.5, which gives 1.0.
    _pulse->setKeyValueAt(0.5, 1.0);
    _pulse->setEndValue(0.45);
    _pulse->setDuration(2800);
    _pulse->setEasingCurve(QEasingCurve::InOutSine);
    // Loops until hideEvent stops it.
    _pulse->setLoopCount(-1);
    connect(_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _opacity = value.toReal();
        update();
    });
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void SkeletonList::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    update();
}

// Three rows and the two gaps between them: 3 * 86 + 2 * 12 = 282. It shares its constants with
// paintEvent, so a change of row height keeps both in step, but the number of rows is written out
// in both places.
QSize SkeletonList::sizeHint() const {
    return {600, 3 * kSkeletonRowHeight + 2 * kSkeletonGap};
}

void SkeletonList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _pulse->start();
}

// A stopped animation begins anew on the next start, so a skeleton shown again pulses up from
// 0.45.
void SkeletonList::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _pulse->stop();
}

// Rows start at y = 0, 98 and 196 and stretch to the widget's width. For a width of 600 the text
// starts at x = 58 and is 422 wide, and the date bar runs from 522 to 582, leaving the same margin
// of 18 as at the left.
void SkeletonList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor bar = _palette.line;
    for (int i = 0; i < 3; ++i) {
        const QRectF row(0, i * (kSkeletonRowHeight + kSkeletonGap), width(), kSkeletonRowHeight);
        QPainterPath card;
        card.addRoundedRect(row, 11, 11);
        // The previous row left the painter at the pulse's opacity. Without this reset the second
        // and third cards would fade along with the bars.
        painter.setOpacity(1);
        painter.fillPath(card, _palette.card);
        painter.setOpacity(_opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(bar);
        const qreal left = row.left() + 18;
        const qreal textLeft = left + 40;
        // The 120 holds the date bar, its margin and a gap of 42 before it, so the sentence bars
        // do not run into the date.
        const qreal textWidth = row.width() - textLeft - 120;
        // Index box, title, two lines of sentence, date.
        painter.drawRoundedRect(QRectF(left, row.top() + 16, 24, 14), 4, 4);
        painter.drawRoundedRect(
            QRectF(textLeft, row.top() + 14, qMin(kTitleFactors[i], 0.5) * row.width(), 18), 5, 5);
        painter.drawRoundedRect(QRectF(textLeft, row.top() + 42, textWidth, 10), 4, 4);
        painter.drawRoundedRect(QRectF(textLeft, row.top() + 60, textWidth * 0.7, 10), 4, 4);
        painter.drawRoundedRect(QRectF(row.right() - 78, row.top() + 16, 60, 10), 4, 4);
    }
}

BookMark::BookMark(const LivePalette& palette, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette()) {
    // The painting uses absolute coordinates that fit this size, so the widget must not be
    // stretched or shrunk by a layout.
    setFixedSize(200, 150);
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void BookMark::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    update();
}

// Paints from back to front; a part moved earlier would be covered by the ones after it.
void BookMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The soft shadow under the book, darker in the dark appearance.
    QRadialGradient shadow(QPointF(100, 132), 78);
    // The gradient ends in the same colour with alpha 0. Its centre and its radius of 78 match the
    // ellipse below, which is 156 wide around (100, 132), so the shadow fades out exactly at the
    // left and right tips.
    QColor shade(0, 0, 0, _palette.isDark ? 110 : 40);
    shadow.setColorAt(0, shade);
    shade.setAlpha(0);
    shadow.setColorAt(1, shade);
    painter.setBrush(shadow);
    painter.drawEllipse(QRectF(22, 120, 156, 24));
    // Pages, then the cover over them.
    painter.setBrush(_palette.card);
    painter.drawRoundedRect(QRectF(52, 22, 104, 106), 6, 6);
    painter.setBrush(_palette.accent);
    // The cover sits up and to the left of the pages, which leaves a strip of them 8 wide at the
    // right and 4 high at the bottom.
    painter.drawRoundedRect(QRectF(44, 16, 104, 108), 7, 7);
    painter.setBrush(_palette.edge);
    painter.drawRect(QRectF(54, 16, 4, 108));
    // Title plate.
    painter.setBrush(_palette.onAccent);
    painter.setOpacity(0.85);
    painter.drawRoundedRect(QRectF(72, 40, 56, 14), 3, 3);
    // Opacity stays set on the painter, so without this the ribbon would be drawn translucent too.
    painter.setOpacity(1);
    // Bookmark ribbon hanging below the cover.
    QPainterPath ribbon;
    // Starts 4 above the cover's lower edge at 124, so no gap shows between them. The middle point
    // at y = 136 cuts the notch between the two tails, which reach 142.
    ribbon.moveTo(118, 120);
    ribbon.lineTo(130, 120);
    ribbon.lineTo(130, 142);
    ribbon.lineTo(124, 136);
    ribbon.lineTo(118, 142);
    ribbon.closeSubpath();
    painter.fillPath(ribbon, _palette.caution);
}

// Starts with the first-word texts and "Alt+E", so the invitation is complete before its owner
// calls either setter. The key caps are created empty and filled by setShortcutDisplay.
EmptyInvite::EmptyInvite(const LivePalette& palette, QWidget* parent)
    : QWidget(parent)
    , _book(new BookMark(palette, this))
    , _title(centredLabel(this, true))
    , _lead(centredLabel(this, true))
    , _keys(new app_core::design::ObKeyCombo(palette, {}, this))
    , _hint(centredLabel(this, true))
    , _palette(palette.palette()) {
    setReason(Reason::firstWord);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 40, 24, 24);
    column->setSpacing(14);
    column->addWidget(_book, 0, Qt::AlignHCenter);
    column->addWidget(_title);
    column->addWidget(_lead);
    column->addWidget(_keys, 0, Qt::AlignHCenter);
    column->addWidget(_hint);
    // Takes up the spare height, which keeps the content together at the top.
    column->addStretch(1);
    setMaximumWidth(520);
    recolour(palette.palette());
    setShortcutDisplay(QStringLiteral("Alt+E"));
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

// Restyles just the labels; the book follows the palette by itself.
void EmptyInvite::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    applyTextStyle(_title, palette.display(palette.ink, 22));
    applyTextStyle(_lead, palette.body(15, palette.ink2));
    applyTextStyle(_hint, palette.chrome(13, palette.ink3));
}

// Changes the title and the lead and leaves the key caps and the hint alone. `onDevice` matters
// for waitingToSync alone: 1 picks the singular sentence, 3 gives "Sync the 3 words on this device
// to see them here." A new reason needs its own case, or the previous texts stay.
void EmptyInvite::setReason(Reason reason, int onDevice) {
    switch (reason) {
    case Reason::firstWord:
        _title->setText(QStringLiteral("Your Word Book is ready for its first word."));
        _lead->setText(
            QStringLiteral("When you meet a word while reading anywhere on your computer, "
                           "capture it — it lands here with the sentence you saw it in."));
        return;
    case Reason::waitingToSync:
        _title->setText(QStringLiteral("Nothing in your account yet"));
        _lead->setText(onDevice == 1
                           ? QStringLiteral("Sync the word on this device to see it here.")
                           : QStringLiteral("Sync the %1 words on this device to see them here.")
                                 .arg(onDevice));
        return;
    case Reason::keptInAccount:
        _title->setText(QStringLiteral("Your words are kept in your account"));
        _lead->setText(QStringLiteral("Sign in to see them here. What you capture while signed "
                                      "out stays on this computer."));
        return;
    }
}

// Feeds the caps and the hint from one text, so the two cannot name different shortcuts.
void EmptyInvite::setShortcutDisplay(const QString& display) {
    _keys->setParts(keyCapParts(display));
    _hint->setText(
        QStringLiteral("Rest your cursor near a word, press %1, then Save.").arg(display));
}

MessageView::MessageView(const LivePalette& palette, Kind kind, const QString& buttonLabel,
                         std::function<void()> onButton, QWidget* parent)
    : QWidget(parent)
    , _kind(kind)
    , _palette(palette.palette())
    , _mark(new app_core::design::ObVeskMark(
          palette.palette().accent, kind == Kind::failure ? 48 : 30, {0.5, 0.5, 0.5}, this))
    , _title(centredLabel(this, true))
    , _detail(centredLabel(this, true)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 48, 24, 24);
    column->setSpacing(12);
    column->addWidget(_mark, 0, Qt::AlignHCenter);
    column->addWidget(_title);
    column->addWidget(_detail);
    // The kind is fixed at construction, so one of the two button pointers stays null for the life
    // of the view, and the callback is moved into the button that is made.
    if (kind == Kind::failure) {
        _primary =
            new app_core::design::ObPrimaryButton(palette, buttonLabel, std::move(onButton), this);
        column->addWidget(_primary, 0, Qt::AlignHCenter);
    } else {
        _quiet =
            new app_core::design::ObQuietButton(palette, buttonLabel, std::move(onButton), this);
        column->addWidget(_quiet, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    setMaximumWidth(520);
    // The mark was created in the accent colour for both kinds; this call mutes it for the quiet
    // one and gives the labels their first style.
    recolour(palette.palette());
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void MessageView::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    _mark->setLook(_kind == Kind::failure ? palette.accent : palette.ink3, {0.5, 0.5, 0.5});
    applyTextStyle(_title, palette.display(palette.ink, _kind == Kind::failure ? 22 : 19));
    applyTextStyle(_detail, palette.body(15, palette.ink2));
}

void MessageView::setTexts(const QString& title, const QString& detail) {
    _title->setText(title);
    _detail->setText(detail);
    // A hidden label takes neither height nor spacing in the column, so the button moves up under
    // the title.
    _detail->setVisible(!detail.isEmpty());
}

QStringList keyCapParts(const QString& display) {
    QStringList parts;
    for (const QString& key : display.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        // The sign goes before each part but the first, so none trails: "Ctrl+Shift+E" gives five
        // entries. An empty text gives an empty list.
        if (!parts.isEmpty())
            parts << QStringLiteral("+");
        parts << key;
    }
    return parts;
}

} // namespace tarvelo::word_book
