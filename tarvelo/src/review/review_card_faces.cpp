/*
 * Builds the front and back of a review card as widgets. The base face holds the card and the
 * palette, and whenever either changes it throws the old content away and has the derived face's
 * build() fill a fresh column. A short key of the state last shown lets setCard() skip updates
 * that would change nothing. The back reports a rating through the callback it was given and
 * changes nothing in the card itself.
 */
#include "tarvelo/src/review/review_card_faces.h"

#include "tarvelo/src/review/marked_sentence.h"
#include "tarvelo/src/review/rating_button.h"
#include "tarvelo_app_core/src/design/key_cap.h"
#include "tarvelo_app_core/src/design/lang_name.h"
#include "tarvelo_app_core/src/design/origin_block.h"
#include "tarvelo_app_core/src/design/text_label.h"
#include "tarvelo_app_core/src/word_book/context_span.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvelo::review {

using app_core::design::applyTextStyle;

using app_core::MeaningStatus;
using app_core::ReviewCardModel;
using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

namespace {

QLabel* plainLabel(const QString& text, const app_core::design::TextStyle& style,
                   Qt::Alignment alignment = Qt::AlignLeft) {
    QLabel* label = app_core::design::textLabel(text, nullptr, true);
    label->setAlignment(alignment);
    applyTextStyle(label, style);
    return label;
}

QLabel* taskLine(const OnboardingPalette& palette, const QString& text) {
    return plainLabel(text.toUpper(), palette.chrome(11, palette.ink3, 1.3, 0.8, QFont::DemiBold));
}

// A 1-high rule of dashes 4 long every 7, across the full width.
class DashedRule : public QWidget {
public:
    explicit DashedRule(QColor color)
        : _color(std::move(color)) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // At width 16 the dashes start at 0, 7 and 14, and the last is cut to 2 so that it ends at
        // the edge.
        for (int x = 0; x < width(); x += 7)
            painter.fillRect(QRect(x, 0, qMin(4, width() - x), 1), _color);
    }

private:
    QColor _color;
};

// Texts and key caps in one centred row: "Press " [Space] " or " [⏎] " to flip".
QHBoxLayout* hintRow(const LivePalette& live, const QStringList& parts) {
    const OnboardingPalette& palette = live.palette();
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    // The position decides the kind: even entries are texts and odd ones key caps, so the list has
    // to alternate and start with a text.
    for (int i = 0; i < parts.size(); ++i) {
        if (i % 2 == 0)
            row->addWidget(plainLabel(parts[i], palette.chrome(13, palette.ink3)));
        else
            row->addWidget(new app_core::design::ObKeyCap(live, parts[i]));
    }
    row->addStretch(1);
    return row;
}

// The word in its sentence: at its saved place while the word still stands there (an edit
// may have moved it), else where it stands now.
std::optional<std::pair<int, int>> wordSpan(const ReviewCardModel& card) {
    // Callers check contextLoaded and hasContext() first; here the context is used without a test.
    const api::ContextView& context = *card.context;
    const auto span = app_core::spanAfterEdit(context.contextText, card.card.surfaceUnit,
                                              context.spanStart, context.spanEnd);
    if (!span)
        return std::nullopt;
    // The range is checked once more against the text, so one that does not fit leaves the
    // sentence unmarked.
    return markedSpan(context.contextText, span->first, span->second);
}

// Returns a copy of the first sense, so the result does not depend on the local list. It is empty
// when there is no explanation or the explanation has no senses.
std::optional<api::WordSense> firstSense(const ReviewCardModel& card) {
    if (!card.explanation)
        return std::nullopt;
    const std::vector<api::WordSense> senses = card.explanation->senses();
    if (senses.empty())
        return std::nullopt;
    return senses.front();
}

// Joins the flags that decide what build() puts on a face. A loaded card with a context, status
// value 1 and a light palette gives "1|1|1|0". A new condition in build() that can change for the
// same card needs a place here, or setCard() may skip the update.
QString shownState(const ReviewCardModel& card, bool dark) {
    return QStringLiteral("%1|%2|%3|%4")
        .arg(card.contextLoaded)
        .arg(int(card.meaningStatus))
        .arg(card.hasContext())
        .arg(dark);
}

} // namespace

ReviewCardFace::ReviewCardFace(const LivePalette& palette, QWidget* parent)
    : QWidget(parent)
    , _live(palette)
    , _palette(palette.palette()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The card's turn is drawn from snapshots of the faces: each paints its own ground.
    setAutoFillBackground(true);
    applyGround();
    // No content is made in the constructor, since build() belongs to the derived class, which
    // does not exist yet. A palette change before a card is set only repaints the ground, because
    // rebuild() stops when there is no card.
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void ReviewCardFace::applyGround() {
    QPalette colors = palette();
    colors.setColor(QPalette::Window, _palette.card);
    setPalette(colors);
}

void ReviewCardFace::setCard(const app_core::ReviewController::Card& card) {
    // The same card can come back with more of it loaded, so equality alone is not enough: when
    // its meaning goes from loading to ready the key differs and the face is rebuilt. A null card
    // is not skipped, so rebuild() gets to clear the face.
    if (card == _card && card && shownState(*card, _palette.isDark) == _shown)
        return;
    _card = card;
    rebuild();
}

void ReviewCardFace::recolour(const OnboardingPalette& palette) {
    // Stored first, because applyGround() and build() both read _palette.
    _palette = palette;
    applyGround();
    rebuild();
}

// Replaces the whole content instead of updating it piece by piece. With no card the face is left
// empty and its key is cleared.
void ReviewCardFace::rebuild() {
    // A rating button of the old content may be the one being clicked: it goes later.
    if (_content) {
        // Deletion waits for the event loop, so the old content is hidden at once; otherwise it
        // would take up room beside the new one until then.
        _content->hide();
        _content->deleteLater();
    }
    _content = nullptr;
    _shown.clear();
    if (!_card)
        return;
    _shown = shownState(*_card, _palette.isDark);
    _content = new QWidget(this);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(36, 32, 36, 24);
    column->setSpacing(14);
    build(column, *_card);
    // The cast holds because the constructor installed a QVBoxLayout on this widget.
    static_cast<QVBoxLayout*>(layout())->addWidget(_content);
}

ReviewFrontFace::ReviewFrontFace(const LivePalette& palette, QWidget* parent)
    : ReviewCardFace(palette, parent) {}

// Centres the question between two stretches, with the key hint held at the bottom. The meaning is
// not shown on this side.
void ReviewFrontFace::build(QVBoxLayout* column, const ReviewCardModel& card) {
    column->addStretch(1);
    // Until the context has loaded, the card shows the bare word, as it does for a card without
    // one. Once it arrives, the key from shownState() changes and the next setCard() swaps in the
    // sentence.
    if (card.contextLoaded && card.hasContext()) {
        column->addWidget(taskLine(_palette, QStringLiteral("Do you know this word here?")));
        column->addWidget(new MarkedSentence(_palette, card.context->contextText, wordSpan(card),
                                             {.size = 21, .lineHeight = 1.6}));
    } else {
        QLabel* task = taskLine(_palette, QStringLiteral("Do you know this word?"));
        task->setAlignment(Qt::AlignCenter);
        column->addWidget(task);
        column->addWidget(plainLabel(app_core::design::langName(card.card.targetLanguage),
                                     _palette.chrome(13, _palette.ink3), Qt::AlignCenter));
        column->addWidget(
            plainLabel(card.card.surfaceUnit, _palette.display(_palette.ink, 44), Qt::AlignCenter));
    }
    column->addStretch(1);
    column->addWidget(new DashedRule(_palette.line));
    column->addLayout(
        hintRow(_live, {QStringLiteral("Press "), QStringLiteral("Space"), QStringLiteral(" or "),
                        QStringLiteral("⏎"), QStringLiteral(" to flip")}));
}

// Takes the callback that the rating buttons call with the chosen rating.
ReviewBackFace::ReviewBackFace(const LivePalette& palette, Rate rate, QWidget* parent)
    : ReviewCardFace(palette, parent)
    , _rate(std::move(rate)) {}

// Puts the word, its meaning, the sentence and the origin in a scrolling part, with the rating
// buttons below and outside it, so a long explanation cannot push them out of reach.
void ReviewBackFace::build(QVBoxLayout* column, const ReviewCardModel& card) {
    auto* details = new QWidget;
    auto* lines = new QVBoxLayout(details);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(plainLabel(card.card.surfaceUnit, _palette.display(_palette.ink, 30)));
    const std::optional<api::WordSense> sense = firstSense(card);
    // The chip needs a sense with a part of speech that is present and not empty; otherwise an
    // empty bordered pill would show.
    if (sense && sense->pos && !sense->pos->isEmpty()) {
        QLabel* chip = plainLabel(*sense->pos, _palette.chrome(12, _palette.ink2));
        chip->setWordWrap(false);
        chip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 9px; "
                                           "padding: 1px 8px; }")
                                .arg(_palette.line.name()));
        head->addWidget(chip, 0, Qt::AlignVCenter);
    }
    head->addStretch(1);
    head->addWidget(plainLabel(app_core::design::langName(card.card.targetLanguage),
                               _palette.chrome(13, _palette.ink3)),
                    0, Qt::AlignVCenter);
    lines->addLayout(head);

    const app_core::design::TextStyle note = _palette.body(15, _palette.ink3, true);
    // Every status gives one line, so the place of the meaning is never simply missing. The three
    // notes share the italic style, while a real meaning is set in the larger body text.
    switch (card.meaningStatus) {
    case MeaningStatus::loading:
        lines->addWidget(plainLabel(QStringLiteral("Preparing the meaning…"), note));
        break;
    case MeaningStatus::ready:
        // A ready explanation can still have no senses; the line is then empty rather than read
        // from a missing sense.
        lines->addWidget(plainLabel(sense ? sense->gloss : QString(), _palette.body(17)));
        break;
    case MeaningStatus::unsupported:
        lines->addWidget(
            plainLabel(QStringLiteral("Meaning not available for this language yet."), note));
        break;
    case MeaningStatus::unavailable:
        lines->addWidget(plainLabel(
            QStringLiteral("Meaning unavailable right now — the word is still reviewable."), note));
        break;
    }

    // The same test as on the front, so the sentence is on both sides or on neither.
    if (card.contextLoaded && card.hasContext()) {
        lines->addSpacing(4);
        lines->addWidget(plainLabel(QStringLiteral("YOUR SENTENCE"),
                                    _palette.chrome(10, _palette.ink3, 1.3, 0.6, QFont::DemiBold)));
        lines->addWidget(new MarkedSentence(_palette, card.context->contextText, wordSpan(card),
                                            {.size = 15, .lineHeight = 1.55, .italic = true}));
    }
    if (card.explanation && card.explanation->origin && card.explanation->origin->hasAny())
        lines->addWidget(new app_core::design::OriginBlock(_live, *card.explanation->origin, 16,
                                                           1.55, QStringLiteral("How it evolved")));
    lines->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the details as wide as the view, so long text wraps and only vertical scrolling is
    // needed.
    scroll->setWidgetResizable(true);
    // Keeps the scroll area from taking the keyboard focus when clicked, in line with the rating
    // buttons.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(details);
    // QScrollArea makes its content fill its own background, so both get the card colour;
    // otherwise a patch of the default window colour could show through.
    QPalette clear = scroll->palette();
    clear.setColor(QPalette::Window, _palette.card);
    scroll->setPalette(clear);
    details->setPalette(clear);
    column->addWidget(scroll, 1);

    auto* ratings = new QHBoxLayout;
    ratings->setSpacing(8);
    // This order is the order of the buttons from left to right, and the equal stretch gives them
    // equal widths.
    for (const api::Rating rating :
         {api::Rating::again, api::Rating::hard, api::Rating::good, api::Rating::easy}) {
        auto* button = new RatingButton(_palette, rating);
        // The rating is captured by value, so each button keeps its own. The callback may lead to
        // a new card while the click is still being handled, which is why rebuild() does not
        // delete the old buttons at once.
        connect(button, &QAbstractButton::clicked, this, [this, rating] { _rate(rating); });
        ratings->addWidget(button, 1);
    }
    column->addLayout(ratings);
}

} // namespace tarvelo::review
