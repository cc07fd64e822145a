/*
 * Builds three alternative parts once (meanings, work under way, message) and afterwards only
 * switches their visibility and texts. `setExplanation` picks the part and stores the phase;
 * `applyPalette` reads that phase with the stored palette to colour everything, so it runs after a
 * change of either. The two panels paint themselves from colours handed to them, and the retry
 * callback belongs to the button.
 */
#include "tarvelo/src/word_book/explain_block.h"

#include "tarvelo/src/word_book/page_icons.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/text_label.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarvelo::word_book {

using app_core::design::applyTextStyle;
using app_core::design::textLabel;

using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

namespace {

constexpr int kBarWidth = 3;
constexpr qreal kRadius = 8;
constexpr int kIconSize = 16;

QVBoxLayout* panelColumn(QWidget* panel) {
    auto* column = new QVBoxLayout(panel);
    // The bar is painted inside the panel, so its width is added on the left: 14 + 3 = 17 px keeps
    // the text 14 px clear of the bar.
    column->setContentsMargins(14 + kBarWidth, 10, 14, 12);
    column->setSpacing(4);
    return column;
}

} // namespace

BarPanel::BarPanel(QWidget* parent)
    : QWidget(parent) {}

void BarPanel::setColors(const QColor& fill, const QColor& bar) {
    _fill = fill;
    _bar = bar;
    update();
}

// Fills the rounded shape first, then clips to it, so that the square-cornered bar follows the
// panel's rounded left corners instead of sticking out of them.
void BarPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(shape, _fill);
    painter.setClipPath(shape);
    painter.fillRect(QRectF(0, 0, kBarWidth, height()), _bar);
}

// Members are initialised in the order the header declares them. Each container has to stay
// declared before the labels that take it as their parent, or they would be given an uninitialised
// pointer.
ExplainBlock::ExplainBlock(const LivePalette& palette, std::function<void()> onRetry,
                           QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _gloss(new BarPanel(this))
    , _dot(textLabel(_gloss))
    , _sentenceHead(textLabel(_gloss))
    , _sentenceMeaning(textLabel(_gloss, true))
    , _wordHead(textLabel(_gloss))
    , _wordMeaning(textLabel(_gloss, true))
    , _generating(new QWidget(this))
    , _ring(new app_core::design::ObVeskMark(palette.palette().accent, 20, {1, 1, 1}, _generating))
    , _generatingText(textLabel(_generating, true))
    , _message(new BarPanel(this))
    , _messageIcon(new QLabel(_message))
    , _messageTitle(textLabel(_message, true))
    , _messageText(textLabel(_message, true))
    , _retry(new app_core::design::ObPrimaryButton(palette, QStringLiteral("Retry"),
                                                   std::move(onRetry), _message)) {
    _dot->setText(QStringLiteral("●"));
    _sentenceHead->setText(QStringLiteral("IN THIS SENTENCE"));
    _wordHead->setText(QStringLiteral("WHAT IT MEANS HERE"));
    auto* gloss = panelColumn(_gloss);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(_dot);
    head->addWidget(_sentenceHead, 1);
    gloss->addLayout(head);
    gloss->addWidget(_sentenceMeaning);
    gloss->addSpacing(6);
    gloss->addWidget(_wordHead);
    gloss->addWidget(_wordMeaning);

    auto* working = new QHBoxLayout(_generating);
    working->setContentsMargins(0, 4, 0, 4);
    working->setSpacing(10);
    working->addWidget(_ring, 0, Qt::AlignTop);
    working->addWidget(_generatingText, 1);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(_messageIcon, 0, Qt::AlignTop);
    titleRow->addWidget(_messageTitle, 1);
    auto* message = panelColumn(_message);
    message->addLayout(titleRow);
    message->addWidget(_messageText);
    message->addWidget(_retry, 0, Qt::AlignLeft);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_gloss);
    column->addWidget(_generating);
    column->addWidget(_message);
    // Styles the block from the palette copied at construction; the callback registered next
    // replaces that copy and styles again.
    applyPalette();
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

// Existing meanings win over the phase: a sentence that has both shows them even if `phase` is
// `failed`, and Retry stays hidden. Without them the phase decides, and with no phase all three
// parts are hidden.
void ExplainBlock::setExplanation(const api::ContextView& context,
                                  std::optional<ExplainPhase> phase, const QString& unit) {
    _phase = phase;
    // One meaning alone does not count, because the panel shows both under fixed headings and both
    // optionals are dereferenced below.
    const bool glossed = context.sentenceMeaning && context.wordMeaning;
    _gloss->setVisible(glossed);
    _generating->setVisible(!glossed && phase == ExplainPhase::generating);
    _message->setVisible(!glossed &&
                         (phase == ExplainPhase::offline || phase == ExplainPhase::failed));
    if (glossed) {
        _sentenceMeaning->setText(*context.sentenceMeaning);
        _wordMeaning->setText(*context.wordMeaning);
    } else if (phase == ExplainPhase::generating) {
        _generatingText->setText(
            QStringLiteral("Working out what “%1” means in this sentence…").arg(unit));
    } else if (phase == ExplainPhase::offline) {
        _messageTitle->setText(QStringLiteral("Explaining in context needs a connection"));
        _messageText->setText(
            QStringLiteral("Reconnect to generate the sentence-specific meaning."));
    } else if (phase == ExplainPhase::failed) {
        _messageTitle->setText(QStringLiteral("Couldn’t generate that explanation"));
        _messageText->setText(QStringLiteral("Something went wrong on our side."));
    }
    // Only a failure offers Retry. The offline message uses the same panel, so the button has to
    // be switched separately.
    _retry->setVisible(!glossed && phase == ExplainPhase::failed);
    // `isVisibleTo(this)` tells whether a part would show if the block did. `isVisible()` is false
    // for the children of a hidden block, so a block hidden once could not come back: going from
    // no phase to `generating`, it would still find nothing visible.
    setVisible(_gloss->isVisibleTo(this) || _generating->isVisibleTo(this) ||
               _message->isVisibleTo(this));
    // The message's bar and icon depend on the phase as well as on the palette, so a new phase
    // needs the colours applied again.
    applyPalette();
}

void ExplainBlock::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    applyPalette();
}

// Safe to repeat, since it only sets looks from `_palette` and `_phase`. Any phase but `offline`,
// or none, selects the danger colour and the error icon; that shows only for a failure, as the
// message is hidden otherwise.
void ExplainBlock::applyPalette() {
    _gloss->setColors(_palette.tint, _palette.accent);
    applyTextStyle(_dot, _palette.chrome(7, _palette.accent));
    applyTextStyle(_sentenceHead, _palette.chrome(10, _palette.accent, 1.3, 0.8, QFont::Bold));
    applyTextStyle(_wordHead, _palette.chrome(10, _palette.accent, 1.3, 0.8, QFont::Bold));
    applyTextStyle(_sentenceMeaning, _palette.body(15, _palette.ink));
    applyTextStyle(_wordMeaning, _palette.body(15, _palette.ink));
    _ring->setLook(_palette.accent, {1, 1, 1});
    applyTextStyle(_generatingText, _palette.chrome(13, _palette.ink2));
    const bool offline = _phase == ExplainPhase::offline;
    const QColor bar = offline ? _palette.calm : _palette.danger;
    _message->setColors(_palette.card, bar);
    // The colour is baked into the pixmap, so it is drawn anew each time, at the widget's current
    // pixel ratio to stay sharp on dense screens.
    _messageIcon->setPixmap(pageIconPixmap(offline ? PageIcon::wifiOff : PageIcon::error, bar,
                                           kIconSize, devicePixelRatioF()));
    applyTextStyle(_messageTitle, _palette.chrome(14, _palette.ink, 1.3, 0, QFont::DemiBold));
    applyTextStyle(_messageText, _palette.chrome(13, _palette.ink2));
}

} // namespace tarvelo::word_book
