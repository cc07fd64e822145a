/*
 * Puts the controller's decisions on screen and carries the user's input back to it. A build call
 * makes either a capture card or a nothing-found card and clears the pointer to the other kind, so
 * methods meant for the capture card do nothing while there is none. Input from the capture card
 * reaches the controller through guarded callbacks, and the controller answers through the setters
 * here. Presenting has to follow building, because it measures the content before placing and
 * showing the panel. Widgets take their colours through _colours, which lets an appearance change
 * repaint them in place.
 */
#include "capture_native/host/overlay/overlay_panel_surface.h"

#include "capture_native/host/capture/own_windows/own_windows.h"
#include "capture_native/host/capture/window_placement/window_placement.h"
#include "capture_native/host/overlay/overlay_fonts.h"
#include "capture_native/host/overlay/overlay_geometry.h"
#include "platform/dictionary/dict_client.h"

#include <QAccessible>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLayout>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTextBlock>
#include <cmath>

namespace tarvelo::host {
namespace {

// screenAt() gives null when the pointer lies on no screen; the primary screen and then the first
// one stand in. The result is null only when there is no screen at all.
QScreen* pointerScreen() {
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

// No screen becomes an absent area, for which overlayPanelFrame() has a default and
// resizedPanelFrame() drops its limits.
std::optional<QRectF> availableArea(QScreen* screen) {
    if (!screen)
        return std::nullopt;
    return QRectF(screen->availableGeometry());
}

// A hidden widget lays its children out only once it is shown; the card is measured
// before that, so every level is laid out here, parents first.
void layOutNow(QWidget* widget) {
    // activate() brings stale size hints up to date and setGeometry() hands out the widget's
    // present size, so the children have their widths before the recursion reaches them.
    if (QLayout* layout = widget->layout()) {
        layout->activate();
        layout->setGeometry(widget->rect());
    }
    // Child windows, such as menus, are not part of the card's layout and are skipped.
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            layOutNow(child);
}

QRect rounded(const QRectF& frame) {
    return QRect(int(std::lround(frame.x())), int(std::lround(frame.y())),
                 int(std::lround(frame.width())), int(std::lround(frame.height())));
}

} // namespace

// Members are initialised in the order of their declaration, and resolvePalette() reads _mode and
// _appearance, so both must be declared before _colours. The appearance is not owned and has to
// outlive this surface.
OverlayPanelSurface::OverlayPanelSurface(CaptureOverlayController& controller,
                                         const platform::Appearance& appearance,
                                         std::shared_ptr<platform::Dictionary> dictionary)
    : _controller(&controller)
    , _appearance(appearance)
    , _dictionary(std::move(dictionary))
    , _colours(resolvePalette())
    , _panel(std::make_unique<CaptureOverlayPanel>()) {
    _panel->onCancel = [controller = _controller] {
        if (controller)
            controller->dismiss();
    };
    // Registered once for the panel, so the wash follows later recolours whichever card is inside.
    _colours.paint(_panel.get(), [](CaptureOverlayPanel& panel, const OverlayPalette& palette) {
        panel.setWash(palette.tint);
    });
    // The panel is the context of the connection: once it is destroyed, the lambda with its
    // captured this is no longer called.
    QObject::connect(&appearance, &platform::Appearance::changed, _panel.get(),
                     [this] { followAppearance(); });
}

OverlayPanelSurface::~OverlayPanelSurface() = default;

// Dark and Light ignore the desktop; System leaves the switch and asks the appearance object.
OverlayPalette OverlayPanelSurface::resolvePalette() const {
    switch (_mode) {
    case platform::AppearanceMode::Dark:
        return OverlayPalette::dark();
    case platform::AppearanceMode::Light:
        return OverlayPalette::light();
    case platform::AppearanceMode::System:
        break;
    }
    return OverlayPalette::resolve(_appearance);
}

void OverlayPanelSurface::followAppearance() {
    // The card's mode was the application's appearance when the card was asked for: a
    // change since then is the user's newer choice.
    _mode = platform::AppearanceMode::System;
    // Repaints the card already on show instead of building a new one, which would lose what the
    // user typed.
    _colours.recolour(resolvePalette());
}

void OverlayPanelSurface::buildCaptureCard(const OverlayCardContent& content) {
    // Comes before the card is built, so that its widgets are painted in the right palette from
    // the start.
    _colours.recolour(resolvePalette());
    auto* card = new CaptureCard(content, _colours);
    // The other kind's pointer is cleared before the content is exchanged, so announce() cannot
    // reach into a card that is being replaced.
    _nothingFound = nullptr;
    _card = card;
    wire(*card);
    _panel->setContent(card);
}

// Connects the card's signals to the controller. Each handler holds a QPointer and does nothing
// once the controller is gone; the card is the context object, so its connections end with it.
void OverlayPanelSurface::wire(CaptureCard& card) {
    QPointer<CaptureOverlayController> c = _controller;
    // Makes a handler without arguments from a controller method, with the null check built in.
    auto call = [c](void (CaptureOverlayController::*action)()) {
        return [c, action] {
            if (c)
                (c.data()->*action)();
        };
    };
    // textEdited reports the user's typing but not setText(), so setUnitText() does not come back
    // to the controller as an edit.
    QObject::connect(card.unitField, &QLineEdit::textEdited, &card,
                     call(&CaptureOverlayController::unitTextDidChange));
    QObject::connect(card.unitField, &QLineEdit::returnPressed, &card,
                     call(&CaptureOverlayController::handleSave));
    QObject::connect(card.unitField, &QuietTextField::focusChanged, &card, [c](bool focused) {
        if (c)
            c->unitFocusChanged(focused);
    });
    QuietTextView* sentence = card.sentenceView;
    QObject::connect(sentence, &QTextEdit::textChanged, &card, [c, card = &card, sentence] {
        // Formatting changes report here too; only a change of the text is an edit.
        const QString text = sentence->toPlainText();
        if (text == card->reportedSentence)
            return;
        // Stored before the controller is told: if its answer reformats the sentence, the
        // textChanged this raises finds the same text and stops above.
        card->reportedSentence = text;
        if (c)
            c->sentenceTextDidChange();
    });
    QObject::connect(sentence, &QuietTextView::returnPressed, &card,
                     call(&CaptureOverlayController::handleSave));
    // The controller gets a start and a length, whichever way the user dragged: a selection from 4
    // to 9 is sent as {4, 5}, and a bare cursor has length 0.
    QObject::connect(sentence, &QTextEdit::selectionChanged, &card, [c, sentence] {
        const QTextCursor cursor = sentence->textCursor();
        if (c)
            c->sentenceSelectionDidChange(
                {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()},
                sentence->selectedByWord());
    });
    // The box shows its focus border even when there is no controller left to tell.
    QObject::connect(sentence, &QuietTextView::focusChanged, &card,
                     [c, card = &card](bool focused) {
                         card->paintSentenceBox(focused ? 1.5 : 1.0);
                         if (c)
                             c->sentenceFocusChanged(focused);
                     });
    QObject::connect(card.targetButton, &QAbstractButton::clicked, &card,
                     call(&CaptureOverlayController::showTargetMenu));
    QObject::connect(card.dictionaryButton, &QAbstractButton::clicked, &card,
                     call(&CaptureOverlayController::showDictionaryTapped));
    QObject::connect(card.saveButton, &QAbstractButton::clicked, &card,
                     call(&CaptureOverlayController::handleSave));
    QObject::connect(card.pill, &QAbstractButton::clicked, &card,
                     call(&CaptureOverlayController::promoteSelectionToUnit));
    QObject::connect(card.closeButton, &QAbstractButton::clicked, &card,
                     call(&CaptureOverlayController::dismiss));
    // These are plain callbacks, not signals, so no context object ends them; the null check made
    // by call() covers a controller that is gone.
    card.explanationView().onRetry = call(&CaptureOverlayController::retryExplanation);
    card.explanationView().onToggleOrigin = call(&CaptureOverlayController::toggleSensesTapped);
    card.previewView().onExplain = call(&CaptureOverlayController::contextPreviewTapped);
}

// Nothing on this card is wired here; cancelling still reaches the controller through the panel's
// onCancel.
void OverlayPanelSurface::buildNothingFoundCard(const QString& hint) {
    _colours.recolour(resolvePalette());
    auto* card = new NothingFoundCard(hint, _colours);
    _card = nullptr;
    _nothingFound = card;
    _panel->setContent(card);
}

void OverlayPanelSurface::presentOnPointerScreen() {
    // Lay the card out at its real width first, so wrapped text measures right.
    _panel->resize(int(kOverlayWidth), _panel->height());
    layOutNow(_panel.get());
    // Needs the width that the layout has just given the text view, and sets the view's height, so
    // it stands between layOutNow() and the reading of fittingHeight().
    fitSentenceHeight();
    const QRectF frame = overlayPanelFrame(_panel->fittingHeight(), availableArea(pointerScreen()));
    showAt(*_panel, rounded(frame));
    // Comes after showing, since a hidden window cannot become the active one.
    _panel->activateWindow();
}

void OverlayPanelSurface::hidePanel() {
    // The card stays in place, so its texts can still be read after hiding.
    _panel->hide();
}

QString OverlayPanelSurface::unitText() const {
    return _card ? _card->unitField->text() : QString();
}

QString OverlayPanelSurface::sentenceText() const {
    return _card ? _card->sentenceView->toPlainText() : QString();
}

void OverlayPanelSurface::setUnitText(const QString& text) {
    if (_card)
        _card->unitField->setText(text);
}

void OverlayPanelSurface::focusUnitField(bool selectAll) {
    if (!_card)
        return;
    // With a Tab reason the line edit would select its text by itself; this reason leaves the
    // choice to selectAll.
    _card->unitField->setFocus(Qt::OtherFocusReason);
    if (selectAll)
        _card->unitField->selectAll();
    else
        _card->unitField->deselect();
    _card->unitField->fitText();
}

bool OverlayPanelSurface::sentenceIsComposing() const {
    return _card && _card->sentenceView->isComposing();
}

// The alert border takes the place of the focus border. Once the notice goes, the caller's
// unitFocused says which normal border to bring back.
void OverlayPanelSurface::setRequiredShown(bool shown, bool unitFocused) {
    if (!_card)
        return;
    _card->eyebrowRow->setVisible(shown);
    if (shown)
        _card->paintUnitBox(&OverlayPalette::alert, 1.5);
    else
        setUnitFocusLook(unitFocused);
}

// Focus shows as a thicker line, 1.5 against 1. The colour is set as well, which is how
// setRequiredShown() takes the alert colour off again.
void OverlayPanelSurface::setUnitFocusLook(bool focused) {
    if (_card)
        _card->paintUnitBox(&OverlayPalette::saveEdge, focused ? 1.5 : 1.0);
}

void OverlayPanelSurface::setDictionaryVisible(bool visible) {
    if (_card)
        _card->dictionaryButton->setVisible(visible);
}

void OverlayPanelSurface::setUnitHighlight(std::optional<TextRange> occurrence) {
    if (_card)
        _card->setUnitHighlight(occurrence);
}

void OverlayPanelSurface::setNotInSentenceVisible(bool visible) {
    if (_card)
        _card->notInSentenceLabel->setVisible(visible);
}

bool OverlayPanelSurface::notInSentenceVisible() const {
    // isVisibleTo() asks whether the label would show together with the card, so the answer is
    // right even while the panel is hidden, when isVisible() would be false.
    return _card && _card->notInSentenceLabel->isVisibleTo(_card);
}

void OverlayPanelSurface::fitSentenceHeight() {
    if (!_card)
        return;
    QuietTextView* view = _card->sentenceView;
    // Measured at the full width: a scroll bar left from an earlier, shorter box would
    // narrow the text into one more line, which would keep the bar.
    view->document()->setTextWidth(view->contentsRect().width());
    const double used = view->usedTextHeight();
    const double target = fittedContextHeight(used, view->lineHeight(), view->insetHeight());
    const bool scrolls = std::ceil(used) + 2 * view->insetHeight() > target + 0.5;
    view->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Skips changes within half a pixel, which would cause a new layout without a visible
    // difference.
    if (std::abs(target - view->height()) > 0.5)
        view->setFixedHeight(int(std::lround(target)));
}

void OverlayPanelSurface::renderExplanation(const ExplanationSlotState& state,
                                            bool sensesExpanded) {
    if (_card)
        _card->explanationView().render(state, sensesExpanded);
}

void OverlayPanelSurface::fadeInOriginSection() {
    // Without an origin section there is nothing to fade, so renderExplanation() has to put one up
    // first.
    if (!_card || !_card->explanationView().originScrollArea())
        return;
    QWidget* section = _card->explanationView().originScrollArea();
    auto* effect = new QGraphicsOpacityEffect(section);
    // Set before the effect is attached, so the section does not flash at full strength before the
    // fade.
    effect->setOpacity(0);
    section->setGraphicsEffect(effect);
    // The section owns the effect and the animation, so removing it in the middle of the fade
    // takes both along.
    auto* fade = new QPropertyAnimation(effect, "opacity", section);
    fade->setDuration(220);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void OverlayPanelSurface::renderContextPreview(const ContextPreviewSlot& slot, bool visible) {
    if (_card)
        _card->previewView().render(slot, visible);
}

void OverlayPanelSurface::setTargetButton(const QString& tag,
                                          const std::optional<QString>& suggestion) {
    if (_card)
        _card->setTargetButton(tag, suggestion);
}

void OverlayPanelSurface::showLanguageMenu(const QList<LanguageMenuEntry>& entries) {
    if (!_card)
        return;
    // The menu is built afresh for each opening. Deleting the old one also runs its destroyed
    // handler, which unregisters its window.
    delete _menu.data();
    _menu = new QMenu(_card);
    for (const LanguageMenuEntry& entry : entries) {
        QAction* action = _menu->addAction(entry.title);
        action->setCheckable(true);
        action->setChecked(entry.checked);
        // The tag is copied into the handler, because the entries belong to the caller and the
        // pick comes after this method has returned.
        QObject::connect(action, &QAction::triggered, _menu, [c = _controller, tag = entry.tag] {
            if (c)
                c->languagePicked(tag);
        });
    }
    // winId() creates the native window if there is none yet, so the menu can be registered as one
    // of our own before it appears.
    const quint32 menuWindow = quint32(_menu->winId());
    registerOwnWindow(menuWindow);
    // The id is captured by value, because the menu can no longer be asked for it once destroyed
    // is emitted. The handler does not use this surface, which may be gone by then.
    QObject::connect(_menu, &QObject::destroyed, [menuWindow] { unregisterOwnWindow(menuWindow); });
    QWidget* button = _card->targetButton;
    // popup() returns at once; the choice arrives later through triggered. The menu opens 4 below
    // the button.
    _menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
}

void OverlayPanelSurface::setSaveState(SaveButtonState state) {
    if (!_card)
        return;
    // setSaved() does not restyle, so it goes first and setButtonEnabled() then draws both
    // changes. Only Ready leaves the button enabled; a saved card shows its title on a disabled
    // button.
    _card->saveButton->setSaved(state == SaveButtonState::Saved);
    _card->saveButton->setButtonEnabled(state == SaveButtonState::Ready);
}

void OverlayPanelSurface::showSaveHint(const QString& text) {
    if (!_card)
        return;
    _card->hintLabel->setText(text);
    // An empty text hides the label, so passing one is the way to clear the hint.
    _card->hintLabel->setVisible(!text.isEmpty());
}

// Places the pill under a range of the sentence. The range counts positions in the view's document
// and has to lie inside it, since a cursor refuses a position beyond the end.
void OverlayPanelSurface::showPromotionPill(TextRange range) {
    if (!_card)
        return;
    QuietTextView* view = _card->sentenceView;
    // Two separate cursors find the ends of the range without disturbing the view's own cursor or
    // selection.
    QTextCursor start(view->document());
    start.setPosition(int(range.location));
    QTextCursor end(view->document());
    end.setPosition(int(range.end()));
    // A cursor's rectangle is a thin caret, so the union of both covers a one-line selection:
    // carets at 40 and 95 give a box from 40 to about 95.
    QRect selection = view->cursorRect(start).united(view->cursorRect(end));
    // A selection over several lines spans the whole width of the view.
    if (view->cursorRect(start).top() != view->cursorRect(end).top()) {
        selection.setLeft(0);
        selection.setRight(view->viewport()->width());
    }
    // cursorRect() answers in viewport coordinates, which shift with scrolling; the pill is placed
    // in the card's, so the corner is mapped over.
    const QPoint topLeft = view->viewport()->mapTo(_card, selection.topLeft());
    const QRectF inCard(topLeft, QSizeF(selection.size()));
    // The size hint is used because the pill is placed by hand and may not have its proper size
    // yet.
    const QRectF frame = pillFrame(inCard, _card->pill->sizeHint(), QRectF(_card->rect()));
    _card->pill->setGeometry(rounded(frame));
    _card->pill->show();
    // Raised above its sibling widgets, which could otherwise cover it.
    _card->pill->raise();
}

void OverlayPanelSurface::hidePromotionPill() {
    if (_card)
        _card->pill->hide();
}

void OverlayPanelSurface::collapseSentenceSelection() {
    if (!_card)
        return;
    // textCursor() returns a copy, so the change takes effect only when setTextCursor() writes it
    // back.
    QTextCursor cursor = _card->sentenceView->textCursor();
    if (!cursor.hasSelection())
        return;
    // Moving without keeping the anchor drops the selection and leaves the cursor at its start.
    // The view then reports a selection change, which reaches the controller with length 0.
    cursor.setPosition(cursor.selectionStart());
    _card->sentenceView->setTextCursor(cursor);
}

void OverlayPanelSurface::showDictionary(const QString& word) {
    if (!_card)
        return;
    // The popup is made at the first look-up and used again while it exists. It is given the same
    // colours, so it follows a change of appearance too.
    if (!_dictionaryPopup)
        _dictionaryPopup = new DictionaryPopup(_panel.get(), _colours);
    QuietTextField* field = _card->unitField;
    // Placed 8 below the unit field and 2 in from its left edge, in screen coordinates.
    _dictionaryPopup->lookUp(_dictionary.get(), word,
                             field->mapToGlobal(QPoint(2, field->height() + 8)));
}

void OverlayPanelSurface::resizePanel(bool animated) {
    if (!_panel->content())
        return;
    // Applies pending layout changes first; otherwise fittingHeight() could still answer for the
    // old content.
    _panel->layout()->activate();
    // A hidden panel gets no screen, so its height has a minimum but no cap and its position
    // stays. The next showing places it afresh.
    QScreen* screen = _panel->isVisible() ? _panel->screen() : nullptr;
    const QRect frame = rounded(resizedPanelFrame(QRectF(placedFrame(*_panel)),
                                                  _panel->fittingHeight(), availableArea(screen)));
    // The target is recorded before the move starts, so another resize during the animation works
    // from the final frame instead of one halfway there.
    setPlacedFrame(*_panel, frame);
    if (!animated) {
        _panel->setGeometry(frame);
        return;
    }
    // No start value is given, so the animation begins at the panel's present geometry. It deletes
    // itself when it stops.
    auto* animation = new QPropertyAnimation(_panel.get(), "geometry", _panel.get());
    animation->setDuration(220);
    animation->setEndValue(frame);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Picks the widget that stands for the source and gives it the text as its description. A source
// whose card is not up has no widget, and the announcement is dropped.
void OverlayPanelSurface::announce(AnnouncementSource source, const QString& text,
                                   AnnouncementPriority) {
    QWidget* target = nullptr;
    switch (source) {
    case AnnouncementSource::ExplanationSlot:
        target = _card ? _card->topSlot : nullptr;
        break;
    case AnnouncementSource::ContextPreview:
        target = _card ? _card->contextPreviewLine : nullptr;
        break;
    case AnnouncementSource::UnitEyebrow:
        target = _card ? _card->eyebrowRow : nullptr;
        break;
    case AnnouncementSource::NothingFound:
        target = _nothingFound ? _nothingFound->title : nullptr;
        break;
    }
    if (!target)
        return;
    // This Qt has no announcement event: a changed description is what screen readers
    // on this desktop pick up.
    target->setAccessibleDescription(text);
    // The event is built only while assistive technology is in use.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(target, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

CaptureOverlayController::SurfaceFactory
overlayPanelSurfaceFactory(const platform::Appearance& appearance,
                           std::shared_ptr<platform::Dictionary> dictionary) {
    // The appearance is captured by reference and must outlive this factory as well as the
    // surfaces it makes; the dictionary is shared with them.
    return [&appearance, dictionary](CaptureOverlayController& controller) {
        return std::make_unique<OverlayPanelSurface>(controller, appearance, dictionary);
    };
}

// The dictionary is made once, together with the controller, and goes to the surfaces the factory
// creates.
std::unique_ptr<CaptureOverlayController>
makeDesktopOverlayController(const platform::Appearance& appearance,
                             std::function<QString()> captureShortcutDisplay) {
    return std::make_unique<CaptureOverlayController>(
        overlayPanelSurfaceFactory(appearance, platform::makeConfiguredDictionary()),
        makeEventLoopScheduler(), std::move(captureShortcutDisplay));
}

} // namespace tarvelo::host
