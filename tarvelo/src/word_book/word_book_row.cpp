/*
 * Shows one word as a card in a list and turns clicks and keys into signals, leaving the opening,
 * deleting and moving of focus to whoever listens. The constructor builds the widgets and layouts
 * once; setEntry then fills them and may be called again to reuse the row. It stores the meter
 * level and the signed-in state, because later palette changes and repaints need them without a
 * new entry. A new palette passes through recolour and applyPalette to styleAside, which setEntry
 * also calls.
 */
#include "tarvelo/src/word_book/word_book_row.h"

#include "tarvelo/src/word_book/card_measures.h"
#include "tarvelo/src/word_book/row_elements.h"
#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/text_label.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"
#include "tarvelo_app_core/src/word_book/context_span.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <limits>

namespace tarvelo::word_book {

using app_core::design::applyTextStyle;
using app_core::design::textLabel;

using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

namespace {

// The hard shadow of a signed-in card; every card keeps room for it so rows line up.
constexpr int kAsideWidth = 150;
// Caps the sentence alone, so the title line above it can still use the full width of the middle
// column.
constexpr int kSentenceWidth = 560;

} // namespace

// The note and the meter are parents of the labels created after them. Members are initialised in
// the order the class declares them, so `_note` and `_meter` must stay declared before their
// children.
WordBookRow::WordBookRow(const LivePalette& palette, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _index(textLabel(this))
    , _unit(textLabel(this))
    , _sentence(new HighlightedSentence(
          palette,
          {.fontSize = 14, .lineHeight = 1.45, .baseColor = palette.palette().ink2, .lineClamp = 2},
          this))
    , _note(new QWidget(this))
    , _noteDot(textLabel(_note))
    , _noteText(textLabel(_note))
    , _meter(new QWidget(this))
    , _meterLabel(textLabel(_meter))
    , _meterMark(meterVesk(palette.palette(), std::nullopt, 19, _meter))
    , _date(textLabel(this)) {
    _noteDot->setText(QStringLiteral("●"));
    _noteText->setText(QStringLiteral("Not yet scheduled — sign in to review"));
    _noteText->setWordWrap(true);
    _noteText->setAlignment(Qt::AlignRight);
    _sentence->setMaximumWidth(kSentenceWidth);
    // Mouse events over the sentence go to the row beneath it, so a click there opens the word
    // like one elsewhere on the card.
    _sentence->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    // The list decides which row is its one Tab stop.
    setFocusPolicy(Qt::ClickFocus);
    // A row of the list, named by its word, its sentence and its date; its action opens the
    // word, as a click does.
    app_core::design::makeAccessibleControl(this, QAccessible::ListItem,
                                            [this] { Q_EMIT activated(); });

    auto* noteRow = new QHBoxLayout(_note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(6);
    noteRow->addStretch(1);
    // Aligned to the top so that the dot stays beside the first line when the note wraps.
    noteRow->addWidget(_noteDot, 0, Qt::AlignTop);
    noteRow->addWidget(_noteText);

    auto* meterRow = new QHBoxLayout(_meter);
    meterRow->setContentsMargins(0, 0, 0, 0);
    meterRow->setSpacing(6);
    meterRow->addStretch(1);
    meterRow->addWidget(_meterLabel, 0, Qt::AlignVCenter);
    meterRow->addWidget(_meterMark, 0, Qt::AlignVCenter);

    // The word has position 0 and the stretch position 1. setTag inserts at 1, which puts the tag
    // right after the word and pushes the stretch on.
    _titleRow = new QHBoxLayout;
    _titleRow->setSpacing(8);
    _titleRow->addWidget(_unit, 0, Qt::AlignBaseline);
    _titleRow->addStretch(1);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(6);
    middle->addLayout(_titleRow);
    middle->addWidget(_sentence);

    // Hidden widgets take no room here, so the date moves up when the note, the meter or both are
    // hidden.
    auto* aside = new QVBoxLayout;
    aside->setSpacing(4);
    aside->addWidget(_note);
    aside->addWidget(_meter);
    aside->addWidget(_date, 0, Qt::AlignRight);
    aside->addStretch(1);
    // A layout has no maximum width of its own, so this widget wraps the column to carry the
    // limit.
    auto* asideBox = new QWidget(this);
    asideBox->setLayout(aside);
    asideBox->setMaximumWidth(kAsideWidth);
    aside->setContentsMargins(0, 0, 0, 0);

    auto* row = new QHBoxLayout(this);
    // The right and bottom margins grow by the shadow's offset because paintEvent makes the card
    // smaller by the same amount; the content then keeps equal insets inside the card.
    row->setContentsMargins(18, 14, 18 + kCardShadow.x(), 14 + kCardShadow.y());
    row->setSpacing(16);
    row->addWidget(_index, 0, Qt::AlignTop);
    row->addLayout(middle, 1);
    row->addWidget(asideBox, 0, Qt::AlignTop);
    applyPalette();
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

// The entry must be set, as it is dereferenced without a test. Texts and visibility come first,
// since the accessible name is built from what is visible by then, and the styling comes after the
// new level is stored.
void WordBookRow::setEntry(int index, const app_core::WordBookController::Entry& entry,
                           bool signedIn, qint64 nowMs) {
    _entry = entry;
    _signedIn = signedIn;
    // Counts from 1 for the reader and pads to two digits: 0 gives "01", 9 gives "10" and 99 gives
    // "100".
    _index->setText(QString::number(index + 1).rightJustified(2, QLatin1Char('0')));
    _unit->setText(entry->word.surfaceUnit);
    setTag(entry->word);
    if (const auto context = entry->latestContext()) {
        // The span is worked out again from the sentence and the word, with the stored positions
        // as input. Both ends are passed on or neither is, so the sentence does not get half a
        // span.
        const auto span = app_core::spanAfterEdit(context->contextText, entry->word.surfaceUnit,
                                                  context->spanStart, context->spanEnd);
        _sentence->setSentence(context->contextText,
                               span ? std::optional(span->first) : std::nullopt,
                               span ? std::optional(span->second) : std::nullopt);
        _sentence->show();
    } else {
        // Cleared as well as hidden, so a reused row keeps no text of its former word.
        _sentence->setSentence(QString(), std::nullopt, std::nullopt);
        _sentence->hide();
    }
    _note->setVisible(!signedIn);
    const MeterReading reading = meterFor(entry->word.fsrs, nowMs);
    _level = reading.level;
    // The note needs a signed-out row and the meter a signed-in one, so they do not appear
    // together. Signed in without a reading label, neither shows.
    _meter->setVisible(signedIn && reading.label.has_value());
    _meterLabel->setText(reading.label.value_or(QString()));
    // Below the note or the meter alike: when the word was captured.
    _date->setText(shortDate(entry->word.createdAt));
    _date->setVisible(!_date->text().isEmpty());
    // isVisibleTo asks whether a child would show if the row did, so the name is also right while
    // the row itself is still hidden. A word without a sentence is spoken as the word and its
    // date, with no empty part between.
    QStringList spoken{entry->word.surfaceUnit};
    if (_sentence->isVisibleTo(this))
        spoken << _sentence->shownText();
    if (_date->isVisibleTo(this))
        spoken << _date->text();
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    styleAside();
    update();
}

// A part of speech wins over the phrase tag, and with neither there is no tag. A label of the
// right kind is reused: going from "noun" to "verb" just changes its text, while going from "noun"
// to a phrase deletes the chip and creates a phrase tag.
void WordBookRow::setTag(const api::Word& word) {
    const QString pos = word.pos.value_or(QString());
    const bool wantChip = !pos.isEmpty();
    const bool wantTag = !wantChip && word.isPhrase;
    if (_tag && (!(wantChip || wantTag) || wantChip != _tagIsChip)) {
        // Deleting the widget also takes it out of the title row. The pointer must be cleared with
        // it, as applyPalette and shownText test it before use.
        delete _tag;
        _tag = nullptr;
    }
    if (!wantChip && !wantTag)
        return;
    if (!_tag) {
        _tag = wantChip ? chip(_palette, pos, this) : phraseTag(_palette, this);
        _tagIsChip = wantChip;
        _titleRow->insertWidget(1, _tag, 0, Qt::AlignVCenter);
    }
    if (wantChip)
        _tag->setText(pos);
}

void WordBookRow::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    applyPalette();
}

// Styles what exists at the moment: the constructor calls it before there is a tag or a level. A
// tag made later gets its colours from setTag, out of the same stored palette.
void WordBookRow::applyPalette() {
    applyTextStyle(_index, _palette.mono(_palette.ink3, 12));
    applyTextStyle(_unit, _palette.display(_palette.ink, 19));
    applyTextStyle(_noteDot, _palette.chrome(8, _palette.ink3));
    applyTextStyle(_noteText, _palette.chrome(12, _palette.ink3));
    applyTextStyle(_date, _palette.mono(_palette.ink3, 11));
    if (_tag) {
        if (_tagIsChip)
            restyleChip(_tag, _palette);
        else
            restylePhraseTag(_tag, _palette);
    }
    styleAside();
    update();
}

void WordBookRow::styleAside() {
    // A missing level compares unequal to full, so it gets the ordinary colour and weight.
    const bool due = _level == MeterLevel::full;
    applyTextStyle(_meterLabel, _palette.chrome(12, due ? _palette.accent : _palette.ink2, 1.3, 0,
                                                due ? QFont::DemiBold : QFont::Medium));
    restyleMeterVesk(_meterMark, _palette, _level);
}

// Skips hidden parts, so no separators double up, and leaves out the dot before the note.
QString WordBookRow::shownText() const {
    QStringList parts{_index->text(), _unit->text()};
    if (_tag)
        parts << _tag->text();
    if (_sentence->isVisibleTo(this))
        parts << _sentence->shownText();
    if (_note->isVisibleTo(this))
        parts << _noteText->text();
    if (_meter->isVisibleTo(this))
        parts << _meterLabel->text();
    if (_date->isVisibleTo(this))
        parts << _date->text();
    return parts.join(QStringLiteral(" | "));
}

void WordBookRow::mouseReleaseEvent(QMouseEvent* event) {
    // The release decides, not the press: someone who presses on the row and lets go outside it
    // has not opened the word.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT activated();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Handled keys break out of the switch and are accepted at the end. Others go to the base class
// and return before that, so the parent can still receive them.
void WordBookRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        Q_EMIT moveRequested(-1);
        break;
    case Qt::Key_Down:
        Q_EMIT moveRequested(1);
        break;
    case Qt::Key_Home:
        // Home and End send the limits of int as markers. A receiver has to test for them or clamp
        // before adding to a row number: 3 plus the largest int overflows.
        Q_EMIT moveRequested(std::numeric_limits<int>::min());
        break;
    case Qt::Key_End:
        Q_EMIT moveRequested(std::numeric_limits<int>::max());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT activated();
        break;
    case Qt::Key_Delete:
        Q_EMIT deleteRequested();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void WordBookRow::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus ring is part of paintEvent, so gaining the focus needs a repaint, as losing it
    // does.
    update();
    Q_EMIT focused();
}

void WordBookRow::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void WordBookRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves room for the shadow in both states, so a card keeps its size when the user signs in
    // or out.
    const QRectF card = QRectF(rect()).adjusted(0, 0, -kCardShadow.x(), -kCardShadow.y());
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    if (_signedIn) {
        // The shadow is the card's own shape moved by the offset and must be painted first, so
        // that the card covers all but its edge.
        painter.fillPath(shape.translated(kCardShadow), _palette.edge);
        painter.fillPath(shape, _palette.card);
        painter.setPen(QPen(_palette.line, 1));
        // Half a pixel inwards puts the 1 pixel line fully inside the card rather than across its
        // edge. The painter has no brush here, so the fill stays untouched.
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    } else {
        painter.fillPath(shape, _palette.card);
        paintDashedOutline(painter, card, _palette.line, kCardRadius);
    }
    // Comes last so that it lies over the outline. The 2 pixel pen, moved in by 1, covers the
    // outermost 2 pixels of the card.
    if (hasFocus()) {
        painter.setPen(QPen(_palette.accent, 2));
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), kCardRadius, kCardRadius);
    }
}

} // namespace tarvelo::word_book
