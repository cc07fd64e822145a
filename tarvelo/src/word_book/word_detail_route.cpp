/*
 * Shows one saved word and runs the actions on its sentences. The shared Entry is the source of
 * what is shown, and the sets and hashes keyed by context id add what belongs to this page alone,
 * such as open edits and errors. An action changes that state or asks the controller, and
 * refresh() then pushes everything into the widgets again. The controller's changed signal leads
 * to the same refresh(). Work that waits for the controller runs in coroutines, which check that
 * the page still exists before they touch it again.
 */
#include "tarvelo/src/word_book/word_detail_route.h"

#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tarvelo/src/surface_hosts/snack_bar_host.h"
#include "tarvelo/src/word_book/context_card.h"
#include "tarvelo/src/word_book/delete_with_undo.h"
#include "tarvelo/src/word_book/meaning_block.h"
#include "tarvelo/src/word_book/page_button.h"
#include "tarvelo/src/word_book/page_scroll.h"
#include "tarvelo/src/word_book/word_detail_header.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/surface_header.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvelo::word_book {

using app_core::ContextExplainOutcome;
using app_core::design::applyTextStyle;
using app_core::design::textLabel;

namespace {

constexpr int kColumnMaxWidth = 760;

// The small, bold, letter-spaced capitals over a section of the page ("MEANING").
app_core::design::TextStyle sectionLabelStyle(const app_core::design::OnboardingPalette& palette) {
    app_core::design::TextStyle style = palette.chrome(11, palette.ink3, 1.3, 1.1, QFont::Bold);
    // Only the drawing is in capitals; the label's text stays "Meaning" as set.
    style.font.setCapitalization(QFont::AllUppercase);
    return style;
}

} // namespace

WordDetailRoute::WordDetailRoute(Dependencies dependencies, QWidget* parent)
    : NestedPage(parent)
    , _controller(&dependencies.controller)
    , _entry(std::move(dependencies.entry))
    , _snackBars(&dependencies.snackBars)
    , _pop(std::move(dependencies.pop)) {
    _surfaceHeader = new app_core::design::SurfaceHeader(
        PaletteWatch::live(), [this] { _pop(); }, QStringLiteral("Word Book"), std::nullopt,
        nullptr, this);

    auto* column = new QWidget;
    column->setMaximumWidth(kColumnMaxWidth);
    _header = new WordDetailHeader(PaletteWatch::live(), column);
    _meaningLabel = textLabel(column);
    _meaningLabel->setText(QStringLiteral("Meaning"));
    _meaning = new MeaningBlock(
        PaletteWatch::live(),
        [this] {
            // The controller can go before the page does, so the pointer is tested at the time of
            // the click.
            if (_controller)
                _controller->retryDetail(_entry->word.id);
        },
        column);
    _contextsLabel = textLabel(column);
    _contextsLabel->setText(QStringLiteral("Your contexts"));
    _contextsCount = textLabel(column);
    _contextsStatus = textLabel(column, true);
    _contextsRetry = new app_core::design::ObQuietButton(
        PaletteWatch::live(), QStringLiteral("Retry"),
        [this] {
            if (_controller)
                _controller->retryDetail(_entry->word.id);
        },
        column);
    // The rule, the button and the margin above them share one widget, so that refresh() can show
    // or hide them together.
    _deleteControls = new QWidget(column);
    _deleteRule = new QWidget(_deleteControls);
    _deleteRule->setFixedHeight(1);
    _deleteRule->setAutoFillBackground(true);
    _deleteWord = new PageButton(
        QStringLiteral("Delete word"), PageIcon::trash, PageButton::Look::outlined,
        [this] { deleteUnit(); }, _deleteControls);
    auto* deleteColumn = new QVBoxLayout(_deleteControls);
    deleteColumn->setContentsMargins(0, 12, 0, 0);
    deleteColumn->setSpacing(16);
    deleteColumn->addWidget(_deleteRule);
    deleteColumn->addWidget(_deleteWord, 0, Qt::AlignLeft);

    auto* contextsHead = new QHBoxLayout;
    contextsHead->setSpacing(10);
    contextsHead->addWidget(_contextsLabel);
    contextsHead->addWidget(_contextsCount);
    contextsHead->addStretch(1);
    auto* contextsState = new QHBoxLayout;
    contextsState->setSpacing(12);
    contextsState->addWidget(_contextsStatus, 1);
    contextsState->addWidget(_contextsRetry);
    _cardColumn = new QVBoxLayout;
    _cardColumn->setSpacing(14);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 24, 0, 32);
    layout->setSpacing(12);
    layout->addWidget(_header);
    layout->addSpacing(16);
    layout->addWidget(_meaningLabel);
    layout->addWidget(_meaning);
    layout->addSpacing(20);
    layout->addLayout(contextsHead);
    layout->addLayout(contextsState);
    layout->addLayout(_cardColumn);
    layout->addSpacing(12);
    layout->addWidget(_deleteControls);
    layout->addStretch(1);

    _scroll = layOutScrollingPage(this, _surfaceHeader, column);

    // The signal is connected before select(), so that a change reported while the word is being
    // selected is not missed. The direct refresh() afterwards fills the page even if no signal
    // comes.
    connect(_controller, &app_core::WordBookController::changed, this, &WordDetailRoute::refresh);
    applyPalette();
    _controller->select(_entry->word.id);
    refresh();
}

// Brings every part of the page in line with the entry and the page's own state. It may be called
// at any time after construction, and any method that changes a per-sentence set or hash has to
// call it for the change to show.
void WordDetailRoute::refresh() {
    if (!_controller)
        return;
    const bool signedIn = !_controller->preLogin();
    _header->setWord(_entry->word, QDateTime::currentMSecsSinceEpoch());
    _meaning->setEntry(*_entry);

    const std::size_t count = _entry->contexts.size();
    _contextsCount->setText(QStringLiteral("%1 saved").arg(count));
    _contextsCount->setVisible(count >= 1);
    std::optional<QString> status;
    // The first match wins. Sentences already at hand suppress the loading text: with two
    // contexts, contextsLoaded false and no failure, no case applies and the status line is
    // hidden. A failure is reported even when some sentences are there.
    if (!_entry->contextsLoaded && _entry->contexts.empty())
        status = QStringLiteral("Loading your sentences…");
    else if (_entry->contextsFailed)
        status = QStringLiteral("Couldn’t load your sentences right now.");
    else if (_entry->contexts.empty())
        status = QStringLiteral("No sentence saved yet — capture it again inside a sentence to "
                                "keep the context it came from.");
    _contextsStatus->setText(status.value_or(QString()));
    _contextsStatus->setVisible(status.has_value());
    _contextsRetry->setVisible(_entry->contextsFailed);
    refreshContexts(signedIn);
    // Deleting is offered only once the sentences have arrived without a failure.
    _deleteControls->setVisible(_entry->contextsLoaded && !_entry->contextsFailed);
}

// Matches the cards to the entry's sentences while reusing the existing ones, so that a card and
// the draft in it survive a refresh. It relies on context ids being distinct, since one card is
// kept for each id.
void WordDetailRoute::refreshContexts(bool signedIn) {
    QHash<QString, ContextCard*> kept;
    QSet<QString> present;
    int at = 0;
    for (const api::ContextView& context : _entry->contexts) {
        // take() also removes the card from _cards, so whatever is left there after the loop
        // belongs to sentences that are gone.
        ContextCard* card = _cards.take(context.id);
        if (!card)
            card = cardFor(context.id);
        card->setState(ContextCard::State{
            .context = context,
            .unit = _entry->word.surfaceUnit,
            .signedIn = signedIn,
            .savedOk = _savedOk.contains(context.id),
            .explain = _explain.contains(context.id) ? std::optional(_explain.value(context.id))
                                                     : std::nullopt,
            .editing = _editing.contains(context.id),
            .error = _ctxError.contains(context.id) ? std::optional(_ctxError.value(context.id))
                                                    : std::nullopt,
        });
        // A new card has index -1 and is therefore inserted; a card already in place is left
        // alone. With cards A, B, C and A gone from the entry, B is found at 1 instead of 0 and
        // moved to the front, then C is moved to 1, and A ends up last until it is removed below.
        if (_cardColumn->indexOf(card) != at)
            _cardColumn->insertWidget(at, card);
        card->show();
        kept.insert(context.id, card);
        present.insert(context.id);
        ++at;
    }
    // A refresh can be started from a card's own action, so the card is destroyed later, from the
    // event loop. Until then it is out of the layout but still a child of the column, which is why
    // it is hidden at once.
    for (ContextCard* gone : std::as_const(_cards)) {
        _cardColumn->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    _cards = kept;
    // A sentence that went away is no longer edited.
    _editing.intersect(present);
}

// Each action holds its own copy of the id and looks the sentence up when it runs, so it does not
// depend on the entry's list staying as it was. The caller has to store the new card in _cards and
// place it in the column.
ContextCard* WordDetailRoute::cardFor(const QString& contextId) {
    return new ContextCard(PaletteWatch::live(),
                           ContextCard::Actions{
                               .explain = [this, contextId] { explainCtx(contextId); },
                               .edit = [this, contextId] { startEditCtx(contextId); },
                               .remove = [this, contextId] { removeCtx(contextId); },
                               .save = [this, contextId] { saveCtx(contextId); },
                               .cancel = [this, contextId] { cancelEditCtx(contextId); },
                           },
                           _cardColumn->parentWidget());
}

// The id is taken by value because the coroutine goes on after the card's callback has returned,
// and that card may be gone by then. saveCtx() and removeCtx() do the same.
QCoro::Task<void> WordDetailRoute::explainCtx(QString contextId) {
    // A second tap while the explanation is worked out is ignored.
    const auto phase = _explain.constFind(contextId);
    if (!_controller || (phase != _explain.cend() && *phase == ExplainPhase::generating))
        co_return;
    _explain.insert(contextId, ExplainPhase::generating);
    refresh();
    // The page may be closed during the wait, so no member may be used after it until this pointer
    // has been tested.
    QPointer<WordDetailRoute> self(this);
    const ContextExplainOutcome outcome = co_await _controller->explainContext(_entry, contextId);
    if (!self)
        co_return;
    // Success leaves no phase behind, so the card gets std::nullopt; only offline and failed are
    // kept for it to show. A new tap is accepted in either of those two.
    _explain.remove(contextId);
    if (outcome == ContextExplainOutcome::offline)
        _explain.insert(contextId, ExplainPhase::offline);
    else if (outcome == ContextExplainOutcome::failed)
        _explain.insert(contextId, ExplainPhase::failed);
    refresh();
}

// Starting an edit drops the sentence's earlier error and explanation phase. Other sentences are
// untouched, so several can be edited at once.
void WordDetailRoute::startEditCtx(const QString& contextId) {
    _ctxError.remove(contextId);
    _explain.remove(contextId);
    _editing.insert(contextId);
    refresh();
}

void WordDetailRoute::cancelEditCtx(const QString& contextId) {
    _editing.remove(contextId);
    _ctxError.remove(contextId);
    refresh();
    setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> WordDetailRoute::saveCtx(QString contextId) {
    // A save needs a card in editing state, because the text to store exists only in that card's
    // draft.
    ContextCard* card = _cards.value(contextId);
    if (!_controller || !_editing.contains(contextId) || !card)
        co_return;
    // The draft is copied before refresh() and the wait, as either may change or remove the card;
    // the card pointer is not used after this.
    const QString text = card->draft();
    _ctxError.remove(contextId);
    refresh();
    QPointer<WordDetailRoute> self(this);
    const std::optional<QString> failure =
        co_await _controller->editContext(_entry, contextId, text);
    if (!self)
        co_return;
    // A failure keeps the sentence in editing, with the message beside it, so that the user can
    // try again. Only success closes the edit and marks the sentence as saved.
    if (failure) {
        _ctxError.insert(contextId, *failure);
    } else {
        _savedOk.insert(contextId);
        _editing.remove(contextId);
    }
    refresh();
    // Focus moves to the page only when no edit is left open; otherwise it would be pulled away
    // from another sentence being edited.
    if (!failure && _editing.isEmpty())
        setFocus(Qt::OtherFocusReason);
}

// Only a failure is handled here, as a message. On success the card goes in the next refresh()
// that no longer finds the sentence in the entry.
QCoro::Task<void> WordDetailRoute::removeCtx(QString contextId) {
    if (!_controller)
        co_return;
    QPointer<WordDetailRoute> self(this);
    const std::optional<QString> failure = co_await _controller->removeContext(_entry, contextId);
    if (self && failure && _snackBars)
        _snackBars->show(*failure);
}

// Ends the edits without saving: no draft is read, and errors already recorded stay in _ctxError.
void WordDetailRoute::endEveryEdit() {
    _editing.clear();
    refresh();
    setFocus(Qt::OtherFocusReason);
}

void WordDetailRoute::deleteUnit() {
    QPointer<app_core::WordBookController> controller = _controller;
    if (!controller)
        return;
    // Without a message host there is nowhere to offer Undo, so the word is deleted directly.
    // _pop() comes last because it may destroy the page, after which no member may be used.
    if (!_snackBars) {
        controller->deleteEntry(_entry->word.id);
        _pop();
        return;
    }
    // The page goes first, so that the message's buttons follow the list in the Tab order.
    deleteWithUndo(*controller, *_snackBars, _entry, std::function<void()>(_pop));
}

// With an edit open, the first press ends the edits and stays on the page; the next one leaves it.
void WordDetailRoute::closeKeyPressed() {
    if (_editing.isEmpty())
        _pop();
    else
        endEveryEdit();
}

void WordDetailRoute::paletteChanged() {
    applyPalette();
}

// Covers what the page styles itself. The header is left out because it follows the live palette
// on its own.
void WordDetailRoute::applyPalette() {
    const auto& palette = chromePalette();
    paintScrollBackground(_scroll, palette.background);
    applyTextStyle(_meaningLabel, sectionLabelStyle(palette));
    applyTextStyle(_contextsLabel, sectionLabelStyle(palette));
    applyTextStyle(_contextsCount, palette.mono(palette.ink3, 11));
    applyTextStyle(_contextsStatus, palette.body(15, palette.ink2));
    // The rule has no drawing code: it is a widget one pixel high that fills itself with its
    // Window colour, so that colour is the line.
    QPalette rule = _deleteRule->palette();
    rule.setColor(QPalette::Window, palette.line);
    _deleteRule->setPalette(rule);
    _deleteWord->setLook(palette.danger,
                         palette.chrome(13, std::nullopt, 1.3, 0, QFont::DemiBold).font);
}

} // namespace tarvelo::word_book
