/*
 * Runs the life of the floating card: it shows a capture, fills the explanation and preview slots,
 * saves, and closes. Showing or dismissing a card raises a save counter and cancels the pending
 * close, so a save answer or close timer from an earlier card cannot touch the present one. State
 * is held here and pushed to one reused view, whose text is read back only while a capture card is
 * built. Deferred work holds a guarded pointer, because the controller may be gone when it runs.
 */
#include "capture_native/host/overlay/capture_overlay_controller.h"

#include "capture_native/host/overlay/capture_languages.h"
#include "capture_native/host/overlay/overlay_announcements.h"
#include "capture_native/protocol/unit_language.h"

#include <QMetaObject>
#include <QPointer>

namespace tarvelo::host {
namespace {

using namespace std::chrono_literals;

constexpr auto kCloseAfterSave = 700ms;

QString orEnglish(const QString& tag) {
    return tag.isEmpty() ? QStringLiteral("en") : tag;
}

} // namespace

CaptureOverlayController::CaptureOverlayController(ViewFactory makeView,
                                                   std::unique_ptr<OverlayScheduler> scheduler,
                                                   std::function<QString()> captureShortcutDisplay)
    : _makeView(std::move(makeView))
    , _scheduler(std::move(scheduler))
    , _captureShortcutDisplay(std::move(captureShortcutDisplay)) {}

CaptureOverlayController::~CaptureOverlayController() {
    cancel(_dismissWorkItem);
    cancel(_explainDebounceWorkItem);
}

OverlayView& CaptureOverlayController::ensureView() {
    if (!_view)
        _view = _makeView(*this);
    return *_view;
}

// Empty while no capture card is built, so callers that stop on an empty unit also stop on the
// "Nothing found." card, and before the view exists.
QString CaptureOverlayController::trimmedUnit() const {
    return _cardBuilt ? _view->unitText().trimmed() : QString();
}

QString CaptureOverlayController::sentence() const {
    return _cardBuilt ? _view->sentenceText() : QString();
}

// Accepts an empty handle and leaves the handle empty, so cancelling twice does nothing more.
void CaptureOverlayController::cancel(std::unique_ptr<ScheduledWork>& work) {
    if (work)
        work->cancel();
    work.reset();
}

// The card is tested again when the work runs, because a "Nothing found." card may have replaced
// it in the meantime.
void CaptureOverlayController::deferResize(bool animated) {
    _scheduler->schedule(0ms, [self = QPointer(this), animated] {
        if (self && self->_cardBuilt)
            self->_view->resizePanel(animated);
    });
}

void CaptureOverlayController::show(const OverlayCapture& capture) {
    cancel(_dismissWorkItem);
    // Cuts off a save still under way for the card before: if it went out with epoch 4, the
    // counter is now at least 5 and finishSave drops its answer.
    ++_saveEpoch;
    _promotionCandidate.reset();
    _current = capture;
    _targetLanguage = orEnglish(capture.defaultTargetLanguage);
    _learningLanguage = orEnglish(capture.learningLanguage);
    _spanLanguage = capture.detectedSpanLanguage;
    _spanLanguageConfidence = capture.detectedSpanLanguageConfidence;
    _targetManuallyChosen = false;
    const std::optional<QString>& suggested = capture.suggestedTargetLanguage;
    // A suggestion is kept only when it offers something else: with target "en", a suggested "en"
    // or an empty tag becomes no suggestion.
    _suggestedTargetTag = suggested && !suggested->isEmpty() && *suggested != _targetLanguage
                              ? suggested
                              : std::nullopt;
    _selectedExplanationTag = orEnglish(capture.defaultExplanationLanguage);
    // Set directly, because applyExplanationState would draw into the earlier card, or return at
    // once if there is none.
    _explanationState = explanation_slot::Hidden{};
    _sensesExpanded = false;
    _contextPreview = context_preview::Idle{};
    _contextPreviewUnit.reset();
    cancel(_explainDebounceWorkItem);
    // The unit the card opens with counts as already asked for, so the debounced request does not
    // ask for it again while it is unchanged.
    _lastRequestedExplanationUnit =
        capture.unit.isEmpty() ? std::nullopt : std::optional<QString>(capture.unit);

    OverlayView& view = ensureView();
    view.setAppearance(_appearanceOverride);
    _unitFocused = false;
    _unitRequiredShown = false;
    _saveState = SaveButtonState::Ready;
    view.buildCaptureCard({capture.unit, capture.context, capture.alreadySaved, _targetLanguage,
                           _suggestedTargetTag});
    // From here trimmedUnit and sentence read the new card's fields, which the steps below depend
    // on.
    _cardBuilt = true;
    _saveHintShown = false;
    // For an English target the state equals the one stored above, so the slot is drawn without an
    // announcement. Otherwise it changes, and any text for the unsupported state is announced.
    if (capture_native::protocol::isEnglishTarget(_targetLanguage))
        applyExplanationState(explanation_slot::Hidden{}, false);
    else
        applyExplanationState(explanation_slot::LangUnsupported{}, false);
    renderContextPreview();
    const QString unit = trimmedUnit();
    view.setDictionaryVisible(!unit.isEmpty());
    if (hasWordContent(unit))
        setUnitRequiredShown(false);
    updateUnitHighlight();
    view.fitSentenceHeight();
    view.presentOnPointerScreen();
    view.focusUnitField(!capture.unit.isEmpty());
}

void CaptureOverlayController::applicationAppearanceChanged() {
    _appearanceOverride = platform::AppearanceMode::System;
    if (_view)
        _view->setAppearance(_appearanceOverride);
}

void CaptureOverlayController::showNothingFound() {
    cancel(_dismissWorkItem);
    ++_saveEpoch;
    _promotionCandidate.reset();
    // Without a current capture handleSave returns at once, so nothing can be saved from this
    // card.
    _current.reset();
    OverlayView& view = ensureView();
    view.setAppearance(_appearanceOverride);
    // Makes the editing handlers and deferred resizes pass over this card, which has no unit or
    // sentence to read.
    _cardBuilt = false;
    _unitFocused = false;
    _unitRequiredShown = false;
    const QString shortcut =
        _captureShortcutDisplay ? _captureShortcutDisplay() : QStringLiteral("Alt+E");
    const QString hint = QStringLiteral("Select and copy a word or phrase, then press ") +
                         shortcut + QStringLiteral(" again.");
    view.buildNothingFoundCard(hint);
    view.announce(AnnouncementSource::NothingFound, QStringLiteral("Nothing found. ") + hint,
                  AnnouncementPriority::High);
    view.presentOnPointerScreen();
}

void CaptureOverlayController::dismiss() {
    cancel(_dismissWorkItem);
    cancel(_explainDebounceWorkItem);
    // The save itself is not withdrawn; only its answer is ignored.
    ++_saveEpoch;
    _promotionCandidate.reset();
    if (_view)
        _view->hidePanel();
    // Reported last, once the timers are cancelled and the panel is hidden, and even if no view
    // was ever made.
    if (onDismiss)
        onDismiss();
}

void CaptureOverlayController::applyExplanationState(const ExplanationSlotState& state,
                                                     bool resize) {
    if (!_cardBuilt)
        return;
    // Must be compared before the assignment below. When toggleSensesTapped passes in the stored
    // state itself, nothing counts as changed.
    const bool changed = state != _explanationState;
    _explanationState = state;
    // A new explanation starts folded, whatever the user had opened for the one before.
    if (std::holds_alternative<explanation_slot::Loading>(state))
        _sensesExpanded = false;
    // Drawn even for an equal state, since the expanded flag may be what changed.
    _view->renderExplanation(_explanationState, _sensesExpanded);
    if (!changed)
        return;
    const QString announcement = explanationAnnouncement(state);
    if (!announcement.isEmpty())
        _view->announce(AnnouncementSource::ExplanationSlot, announcement,
                        AnnouncementPriority::Medium);
    if (resize)
        deferResize(false);
}

void CaptureOverlayController::toggleSensesTapped() {
    if (!_cardBuilt || !std::holds_alternative<explanation_slot::Ready>(_explanationState))
        return;
    _sensesExpanded = !_sensesExpanded;
    // Passing the stored state only redraws it: no announcement and no resize. The animated resize
    // is therefore asked for separately below.
    applyExplanationState(_explanationState, false);
    // The section starts transparent and fades in while the window grows to hold it.
    if (_sensesExpanded)
        _view->fadeInOriginSection();
    deferResize(true);
}

// Does not look at the last requested unit, so the same unit can be asked for again, which the
// debounced request would refuse.
void CaptureOverlayController::retryExplanation() {
    const QString unit = trimmedUnit();
    if (unit.isEmpty() || !capture_native::protocol::isEnglishTarget(_targetLanguage))
        return;
    applyExplanationState(explanation_slot::Loading{}, true);
    if (onRequestExplanation)
        onRequestExplanation(unit, _targetLanguage, _selectedExplanationTag);
}

void CaptureOverlayController::renderContextPreview() {
    if (!_cardBuilt)
        return;
    // The line is offered only when somebody can answer it and the sentence is more than white
    // space.
    const bool visible = bool(onRequestContextPreview) && !sentence().trimmed().isEmpty();
    _view->renderContextPreview(_contextPreview, visible);
}

void CaptureOverlayController::contextPreviewTapped() {
    const QString unit = trimmedUnit();
    if (unit.isEmpty())
        return;
    const QString text = sentence();
    if (text.trimmed().isEmpty())
        return;
    // The key by which updateContextPreview recognises the answer; it must be set before the
    // request, since the answer may come during the call.
    _contextPreviewUnit = unit;
    _contextPreview = context_preview::Loading{};
    renderContextPreview();
    deferResize(false);
    if (onRequestContextPreview)
        onRequestContextPreview(unit, text, _targetLanguage, _selectedExplanationTag);
}

void CaptureOverlayController::updateContextPreview(const ContextPreviewSlot& slot) {
    // An answer for "bank" is dropped once the field holds "banks". It is also dropped when
    // dropStalePreview has cleared the key, as after an edit of the sentence.
    if (!_contextPreviewUnit || *_contextPreviewUnit != trimmedUnit())
        return;
    _contextPreview = slot;
    renderContextPreview();
    const QString announcement = contextPreviewAnnouncement(slot);
    if (_cardBuilt && !announcement.isEmpty())
        _view->announce(AnnouncementSource::ContextPreview, announcement,
                        AnnouncementPriority::Medium);
    deferResize(false);
}

bool CaptureOverlayController::dropStalePreview() {
    // The result tells callers whether there was anything to clear, so they can skip the redraw
    // and resize.
    if (std::holds_alternative<context_preview::Idle>(_contextPreview) && !_contextPreviewUnit)
        return false;
    _contextPreview = context_preview::Idle{};
    _contextPreviewUnit.reset();
    return true;
}

void CaptureOverlayController::handleSave() {
    if (!_current || !onSave)
        return;
    cancel(_explainDebounceWorkItem);
    const QString unit = trimmedUnit();
    // A unit with no letter, mark or number is not saved: the required mark appears and the focus
    // returns to the field.
    if (!hasWordContent(unit)) {
        setUnitRequiredShown(true);
        if (_cardBuilt)
            _view->focusUnitField(false);
        return;
    }
    // Further presses while a save is running, or after it succeeded, do nothing; only a failure
    // makes the button ready again.
    if (!_cardBuilt || _saveState != SaveButtonState::Ready)
        return;
    const QString context = sentence().trimmed();
    // A blank sentence is sent as no context rather than as an empty string.
    const OverlaySaveRequest request{
        unit, context.isEmpty() ? std::nullopt : std::optional<QString>(context), _targetLanguage,
        _current->source};
    // The completion carries this number, which ties the answer to this card and this try.
    const quint64 epoch = ++_saveEpoch;
    _saveState = SaveButtonState::Saving;
    _view->setSaveState(_saveState);
    onSave(request, [self = QPointer(this), epoch](bool saved, std::optional<QString> message) {
        CaptureOverlayController* controller = self.data();
        if (!controller)
            return;
        // Queued even when the answer comes at once or on the main thread, so finishSave never
        // runs inside onSave. The pointer is tested again there, as the controller may go while
        // the call waits.
        QMetaObject::invokeMethod(
            controller,
            [self, epoch, saved, message = std::move(message)] {
                if (self)
                    self->finishSave(epoch, saved, message);
            },
            Qt::QueuedConnection);
    });
}

void CaptureOverlayController::finishSave(quint64 epoch, bool saved,
                                          const std::optional<QString>& message) {
    // The answer is for an earlier card or one already dismissed, so the button on screen must not
    // change.
    if (epoch != _saveEpoch || !_cardBuilt)
        return;
    if (saved) {
        markSavedAndScheduleDismiss();
        return;
    }
    // Ready again, so the user can retry. The fallback text is used only when no message was
    // given; an empty message is passed on as it is.
    _saveState = SaveButtonState::Ready;
    _view->setSaveState(_saveState);
    _view->showSaveHint(message.value_or(QStringLiteral("Couldn’t save — try again")));
    _saveHintShown = true;
}

void CaptureOverlayController::markSavedAndScheduleDismiss() {
    _saveState = SaveButtonState::Saved;
    _view->setSaveState(_saveState);
    // The failure of an earlier try no longer holds beside "Saved".
    if (_saveHintShown) {
        _view->showSaveHint(QString());
        _saveHintShown = false;
    }
    cancel(_dismissWorkItem);
    _dismissWorkItem = _scheduler->schedule(kCloseAfterSave, [self = QPointer(this)] {
        if (self) {
            // Emptied first, so that dismiss finds no handle and does not cancel the work it is
            // running in.
            self->_dismissWorkItem.reset();
            self->dismiss();
        }
    });
}

} // namespace tarvelo::host
