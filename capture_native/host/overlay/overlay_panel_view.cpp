/*
 * Puts the capture card or the nothing-found card into one panel window, forwards what the user
 * does there to the controller, and carries out the controller's requests on the widgets. Building
 * a card replaces the panel's content and clears the pointer to the other kind, so the setters
 * test `_card` and do nothing while no capture card is up. Placing comes after building:
 * presentOnPointerScreen() lays out, measures and shows, and resizePanel() later works from the
 * frame recorded for the panel. Colours go through `_colours`, which gets the current palette
 * before a card is built and again when the appearance changes.
 */
#include "capture_native/host/overlay/overlay_panel_view.h"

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

// Null is left only when there is no screen at all; availableArea() turns that into nullopt, so
// the frame is computed without bounds.
QScreen* pointerScreen() {
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

std::optional<QRectF> availableArea(QScreen* screen) {
    if (!screen)
        return std::nullopt;
    return QRectF(screen->availableGeometry());
}

// A hidden widget lays its children out only once it is shown; the card is measured
// before that, so every level is laid out here, parents first.
void layOutNow(QWidget* widget) {
    if (QLayout* layout = widget->layout()) {
        layout->activate();
        layout->setGeometry(widget->rect());
    }
    // Child windows such as menus and popups are skipped, as this widget's layout does not place
    // them.
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            layOutNow(child);
}

// Position and size are rounded separately, halves away from zero: x 10.4 with width 20.4 gives 10
// and 20, so the right edge lands at 30 although 30.8 alone would round to 31.
QRect rounded(const QRectF& frame) {
    return QRect(int(std::lround(frame.x())), int(std::lround(frame.y())),
                 int(std::lround(frame.width())), int(std::lround(frame.height())));
}

} // namespace

// resolvePalette() already runs in the initialiser list and reads `_mode` and `_appearance`, so
// both must stay declared ahead of `_colours`.
OverlayPanelView::OverlayPanelView(CaptureOverlayController& controller,
                                   const platform::Appearance& appearance,
                                   std::shared_ptr<platform::Dictionary> dictionary)
    : _controller(&controller)
    , _appearance(appearance)
    , _dictionary(std::move(dictionary))
    , _colours(resolvePalette())
    , _panel(std::make_unique<CaptureOverlayPanel>()) {
    // The callback keeps its own QPointer, so a cancel that arrives after the controller is gone
    // does nothing.
    _panel->onCancel = [controller = _controller] {
        if (controller)
            controller->dismiss();
    };
    _colours.paint(_panel.get(), [](CaptureOverlayPanel& panel, const OverlayPalette& palette) {
        panel.setWash(palette.tint);
    });
    // The panel is the context object: the connection ends with the panel, which this view owns,
    // so the captured `this` outlasts it.
    QObject::connect(&appearance, &platform::Appearance::changed, _panel.get(),
                     [this] { followAppearance(); });
}

OverlayPanelView::~OverlayPanelView() = default;

OverlayPalette OverlayPanelView::resolvePalette() const {
    switch (_mode) {
    case platform::AppearanceMode::Dark:
        return OverlayPalette::dark();
    case platform::AppearanceMode::Light:
        return OverlayPalette::light();
    case platform::AppearanceMode::System:
        break;
    }
    // Reached for System only: a forced mode has returned its own palette above, and here
    // `_appearance` decides.
    return OverlayPalette::resolve(_appearance);
}

void OverlayPanelView::followAppearance() {
    // The controller owns the override and answers with the mode to draw in.
    if (_controller)
        _controller->applicationAppearanceChanged();
    // Must follow the call above: setAppearance() only stores `_mode`, so a mode the controller
    // sets in its answer takes effect through this line.
    _colours.recolour(resolvePalette());
}

void OverlayPanelView::buildCaptureCard(const OverlayCardContent& content) {
    // The mode may have been changed by setAppearance() without any repainting, so the palette is
    // brought up to date before the new card takes its colours.
    _colours.recolour(resolvePalette());
    auto* card = new CaptureCard(content, _colours);
    _nothingFound = nullptr;
    _card = card;
    wire(*card);
    _panel->setContent(card);
}

// Every signal connection has the card as its context, so it ends when the card is destroyed and a
// replaced card needs no unwiring. The controller is reached through a QPointer, since the card
// may still send signals after it has gone.
void OverlayPanelView::wire(CaptureCard& card) {
    QPointer<CaptureOverlayController> c = _controller;
    // Turns a controller method without arguments into a guarded callback. data() is needed
    // because QPointer has no `->*` operator.
    auto call = [c](void (CaptureOverlayController::*action)()) {
        return [c, action] {
            if (c)
                (c.data()->*action)();
        };
    };
    // textEdited reports typing but not setText(), so a text set through setUnitText() does not
    // come back to the controller as an edit.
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
        // Stored before the controller is called: if its answer only reformats the text, the
        // nested signal finds the same string and stops above.
        card->reportedSentence = text;
        if (c)
            c->sentenceTextDidChange();
    });
    QObject::connect(sentence, &QuietTextView::returnPressed, &card,
                     call(&CaptureOverlayController::handleSave));
    // The range is a start and a length: a selection from 4 to 9 is sent as {4, 5}. A cleared
    // selection is reported too, with length 0.
    QObject::connect(sentence, &QTextEdit::selectionChanged, &card, [c, sentence] {
        const QTextCursor cursor = sentence->textCursor();
        if (c)
            c->sentenceSelectionDidChange(
                {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()},
                sentence->selectedByWord());
    });
    QObject::connect(sentence, &QuietTextView::focusChanged, &card,
                     [c, card = &card](bool focused) {
                         // The sentence box changes its border here directly; for the unit field
                         // only the controller is told, and the look is set through
                         // setUnitFocusLook().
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
    // These are plain callbacks and not signal connections, so no context object ends them; the
    // QPointer test inside call() is their guard.
    card.explanationView().onRetry = call(&CaptureOverlayController::retryExplanation);
    card.explanationView().onToggleOrigin = call(&CaptureOverlayController::toggleSensesTapped);
    card.previewView().onExplain = call(&CaptureOverlayController::contextPreviewTapped);
}

void OverlayPanelView::buildNothingFoundCard(const QString& hint) {
    _colours.recolour(resolvePalette());
    auto* card = new NothingFoundCard(hint, _colours);
    // From here the text getters return empty strings and sentenceIsComposing() returns false.
    _card = nullptr;
    _nothingFound = card;
    _panel->setContent(card);
}

void OverlayPanelView::presentOnPointerScreen() {
    // Lay the card out at its real width first, so wrapped text measures right.
    _panel->resize(int(kOverlayWidth), _panel->height());
    layOutNow(_panel.get());
    // Needs the width the layout pass has just given the view, and must come before
    // fittingHeight(), because it may fix a new height for the sentence box.
    fitSentenceHeight();
    const QRectF frame = overlayPanelFrame(_panel->fittingHeight(), availableArea(pointerScreen()));
    showAt(*_panel, rounded(frame));
    _panel->activateWindow();
}

void OverlayPanelView::hidePanel() {
    _panel->hide();
}

QString OverlayPanelView::unitText() const {
    return _card ? _card->unitField->text() : QString();
}

QString OverlayPanelView::sentenceText() const {
    return _card ? _card->sentenceView->toPlainText() : QString();
}

void OverlayPanelView::setUnitText(const QString& text) {
    if (_card)
        _card->unitField->setText(text);
}

void OverlayPanelView::focusUnitField(bool selectAll) {
    if (!_card)
        return;
    // Focus comes first and the selection is then set explicitly, so it depends on `selectAll`
    // alone and not on what the field had selected before.
    _card->unitField->setFocus(Qt::OtherFocusReason);
    if (selectAll)
        _card->unitField->selectAll();
    else
        _card->unitField->deselect();
    _card->unitField->fitText();
}

bool OverlayPanelView::sentenceIsComposing() const {
    return _card && _card->sentenceView->isComposing();
}

// The alert border takes precedence over the focus look. When the notice goes, the border has to
// return to what focus calls for, which is why the caller passes `unitFocused`: with shown false
// and unitFocused true the box gets the saveEdge colour at 1.5.
void OverlayPanelView::setRequiredShown(bool shown, bool unitFocused) {
    if (!_card)
        return;
    _card->eyebrowRow->setVisible(shown);
    if (shown)
        _card->paintUnitBox(&OverlayPalette::alert, 1.5);
    else
        setUnitFocusLook(unitFocused);
}

void OverlayPanelView::setUnitFocusLook(bool focused) {
    if (_card)
        _card->paintUnitBox(&OverlayPalette::saveEdge, focused ? 1.5 : 1.0);
}

void OverlayPanelView::setDictionaryVisible(bool visible) {
    if (_card)
        _card->dictionaryButton->setVisible(visible);
}

void OverlayPanelView::setUnitHighlight(std::optional<TextRange> occurrence) {
    if (_card)
        _card->setUnitHighlight(occurrence);
}

void OverlayPanelView::setNotInSentenceVisible(bool visible) {
    if (_card)
        _card->notInSentenceLabel->setVisible(visible);
}

bool OverlayPanelView::notInSentenceVisible() const {
    // isVisibleTo() tells whether the label would show if the card did, so the answer also holds
    // while the panel is still hidden, when isVisible() would be false.
    return _card && _card->notInSentenceLabel->isVisibleTo(_card);
}

void OverlayPanelView::fitSentenceHeight() {
    if (!_card)
        return;
    QuietTextView* view = _card->sentenceView;
    // Measured at the full width: a scroll bar left from an earlier, shorter box would
    // narrow the text into one more line, which would keep the bar.
    view->document()->setTextWidth(view->contentsRect().width());
    const double used = view->usedTextHeight();
    const double target = fittedContextHeight(used, view->lineHeight(), view->insetHeight());
    // Compares the full height of the text with the height granted. With used 60.3 and an inset of
    // 8 the text needs 61 + 16 = 77: a target of 77 leaves the bar off, while a target of 70
    // allows it. The half pixel keeps rounding from bringing up a bar.
    const bool scrolls = std::ceil(used) + 2 * view->insetHeight() > target + 0.5;
    view->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Differences of up to half a pixel are ignored, so an unchanged text does not set off another
    // layout.
    if (std::abs(target - view->height()) > 0.5)
        view->setFixedHeight(int(std::lround(target)));
}

void OverlayPanelView::renderExplanation(const ExplanationSlotState& state, bool sensesExpanded) {
    if (_card)
        _card->explanationView().render(state, sensesExpanded);
}

// Does nothing when no origin section is on the card. The effect and the animation are children of
// the section, so both go with it if the card is rebuilt before the fade ends.
void OverlayPanelView::fadeInOriginSection() {
    if (!_card || !_card->explanationView().originScrollArea())
        return;
    QWidget* section = _card->explanationView().originScrollArea();
    auto* effect = new QGraphicsOpacityEffect(section);
    // Transparent before it is installed, so the section is not painted at full opacity before the
    // animation starts.
    effect->setOpacity(0);
    section->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", section);
    fade->setDuration(220);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void OverlayPanelView::renderContextPreview(const ContextPreviewSlot& slot, bool visible) {
    if (_card)
        _card->previewView().render(slot, visible);
}

void OverlayPanelView::setTargetButton(const QString& tag,
                                       const std::optional<QString>& suggestion) {
    if (_card)
        _card->setTargetButton(tag, suggestion);
}

void OverlayPanelView::showLanguageMenu(const QList<LanguageMenuEntry>& entries) {
    if (!_card)
        return;
    // Deleted at once and not later, so the old menu's destroyed handler unregisters its window
    // before the new one is registered.
    delete _menu.data();
    _menu = new QMenu(_card);
    for (const LanguageMenuEntry& entry : entries) {
        QAction* action = _menu->addAction(entry.title);
        action->setCheckable(true);
        action->setChecked(entry.checked);
        QObject::connect(action, &QAction::triggered, _menu, [c = _controller, tag = entry.tag] {
            if (c)
                c->languagePicked(tag);
        });
    }
    // winId() forces the native window into being, so the id can be registered before the menu
    // appears on screen.
    const quint32 menuWindow = quint32(_menu->winId());
    registerOwnWindow(menuWindow);
    // The id is captured by value, since the menu can no longer be asked for it once destroyed is
    // emitted.
    QObject::connect(_menu, &QObject::destroyed, [menuWindow] { unregisterOwnWindow(menuWindow); });
    QWidget* button = _card->targetButton;
    // popup() returns immediately, unlike exec(); the choice arrives later through the triggered
    // handlers. The menu opens 4 pixels below the button.
    _menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
}

// Ready gives an enabled button and Saved a disabled one with the saved look; any other state is
// disabled without that look.
void OverlayPanelView::setSaveState(SaveButtonState state) {
    if (!_card)
        return;
    _card->saveButton->setSaved(state == SaveButtonState::Saved);
    _card->saveButton->setButtonEnabled(state == SaveButtonState::Ready);
}

void OverlayPanelView::showSaveHint(const QString& text) {
    if (!_card)
        return;
    _card->hintLabel->setText(text);
    _card->hintLabel->setVisible(!text.isEmpty());
}

void OverlayPanelView::showPromotionPill(TextRange range) {
    if (!_card)
        return;
    QuietTextView* view = _card->sentenceView;
    QTextCursor start(view->document());
    start.setPosition(int(range.location));
    QTextCursor end(view->document());
    end.setPosition(int(range.end()));
    // cursorRect() gives thin caret rectangles in viewport coordinates. On one line, carets at x
    // 40 and x 120 unite into a box of roughly 40 to 120.
    QRect selection = view->cursorRect(start).united(view->cursorRect(end));
    // A selection over several lines spans the whole width of the view.
    if (view->cursorRect(start).top() != view->cursorRect(end).top()) {
        // Without this, a selection starting at x 200 on one line and ending at x 50 on the next
        // would count as only 50 to 200.
        selection.setLeft(0);
        selection.setRight(view->viewport()->width());
    }
    // pillFrame() gets the selection and the bounds in the same coordinates, so the corner is
    // moved from the viewport to the card; the size stays as it is.
    const QPoint topLeft = view->viewport()->mapTo(_card, selection.topLeft());
    const QRectF inCard(topLeft, QSizeF(selection.size()));
    const QRectF frame = pillFrame(inCard, _card->pill->sizeHint(), QRectF(_card->rect()));
    _card->pill->setGeometry(rounded(frame));
    _card->pill->show();
    // Puts the pill on top of siblings that would otherwise cover it.
    _card->pill->raise();
}

void OverlayPanelView::hidePromotionPill() {
    if (_card)
        _card->pill->hide();
}

void OverlayPanelView::collapseSentenceSelection() {
    if (!_card)
        return;
    QTextCursor cursor = _card->sentenceView->textCursor();
    if (!cursor.hasSelection())
        return;
    // Moving the position without KeepAnchor drops the selection and leaves the caret at its
    // start.
    cursor.setPosition(cursor.selectionStart());
    // textCursor() returned a copy, so the change counts only once it is set back. The
    // selectionChanged this causes reaches the controller as a range of length 0.
    _card->sentenceView->setTextCursor(cursor);
}

void OverlayPanelView::showDictionary(const QString& word) {
    if (!_card)
        return;
    // Created on the first look-up and given the panel instead of the card, so the same popup
    // serves later cards.
    if (!_dictionaryPopup)
        _dictionaryPopup = new DictionaryPopup(_panel.get(), _colours);
    QuietTextField* field = _card->unitField;
    _dictionaryPopup->lookUp(_dictionary.get(), word,
                             field->mapToGlobal(QPoint(2, field->height() + 8)));
}

void OverlayPanelView::resizePanel(bool animated) {
    if (!_panel->content())
        return;
    // Brings pending changes in the content into the layout before fittingHeight() is read.
    _panel->layout()->activate();
    QScreen* screen = _panel->isVisible() ? _panel->screen() : nullptr;
    // Starts from the recorded frame and not from geometry(), which holds an in-between value
    // during an animation. If the panel is growing from 300 to 400 and stands at 350, the next
    // resize still works from 400. A hidden panel has no screen here, so no bounds apply.
    const QRect frame = rounded(resizedPanelFrame(QRectF(placedFrame(*_panel)),
                                                  _panel->fittingHeight(), availableArea(screen)));
    // Recorded before the animation starts, so a resize during the 220 ms finds the final frame.
    setPlacedFrame(*_panel, frame);
    if (!animated) {
        _panel->setGeometry(frame);
        return;
    }
    // No start value is set, so the animation begins at the geometry the panel has when it starts.
    auto* animation = new QPropertyAnimation(_panel.get(), "geometry", _panel.get());
    animation->setDuration(220);
    animation->setEndValue(frame);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Picks a widget on the card that is up; a source that belongs to the other card gives null and
// the text is dropped. The priority is not used.
void OverlayPanelView::announce(AnnouncementSource source, const QString& text,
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
    if (QAccessible::isActive()) {
        QAccessibleEvent event(target, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

CaptureOverlayController::ViewFactory
overlayPanelViewFactory(const platform::Appearance& appearance,
                        std::shared_ptr<platform::Dictionary> dictionary) {
    // Holds the appearance by reference, so it must still exist whenever the factory is called;
    // the dictionary is shared by all views the factory makes.
    return [&appearance, dictionary](CaptureOverlayController& controller) {
        return std::make_unique<OverlayPanelView>(controller, appearance, dictionary);
    };
}

std::unique_ptr<CaptureOverlayController>
makeDesktopOverlayController(const platform::Appearance& appearance,
                             std::function<QString()> captureShortcutDisplay) {
    return std::make_unique<CaptureOverlayController>(
        overlayPanelViewFactory(appearance, platform::makeConfiguredDictionary()),
        makeEventLoopScheduler(), std::move(captureShortcutDisplay));
}

} // namespace tarvelo::host
