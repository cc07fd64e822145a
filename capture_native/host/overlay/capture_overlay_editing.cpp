// The card's editing: the unit and the sentence, the required state, the capture language
// and its menu, the debounced explanation request and the promotion of a selection.
#include "capture_native/host/overlay/capture_languages.h"
#include "capture_native/host/overlay/capture_overlay_controller.h"
#include "capture_native/protocol/unit_language.h"

#include <QPointer>

namespace tarvelo::host {
namespace {

using namespace std::chrono_literals;

constexpr auto kExplainDebounce = 400ms;

} // namespace

// Acts only on a change, so typing in a valid unit does not resize the window at each key. The
// flag is stored even without a card, but drawn and announced only with one.
void CaptureOverlayController::setUnitRequiredShown(bool shown) {
    if (shown == _unitRequiredShown)
        return;
    _unitRequiredShown = shown;
    if (!_cardBuilt)
        return;
    _view->setRequiredShown(shown, _unitFocused);
    if (shown)
        _view->announce(AnnouncementSource::UnitEyebrow, QStringLiteral("Word or phrase required"),
                        AnnouncementPriority::High);
    _view->resizePanel(false);
}

// While the required mark is up, the focus is only remembered; setUnitRequiredShown hands it to
// the view when the mark changes.
void CaptureOverlayController::unitFocusChanged(bool focused) {
    _unitFocused = focused;
    if (_cardBuilt && !_unitRequiredShown)
        _view->setUnitFocusLook(focused);
}

void CaptureOverlayController::updateUnitHighlight() {
    // Text still being composed through an input method is left alone; the highlight keeps its
    // last state until a later update.
    if (!_cardBuilt || _view->sentenceIsComposing())
        return;
    const QString unit = trimmedUnit();
    const QString text = sentence();
    std::optional<TextRange> occurrence;
    if (!unit.isEmpty()) {
        // Finds the first match, ignoring case and word boundaries: "art" in "Start here" gives
        // position 2 and length 3.
        const qsizetype at = text.indexOf(unit, 0, Qt::CaseInsensitive);
        if (at >= 0)
            occurrence = TextRange{at, unit.size()};
    }
    _view->setUnitHighlight(occurrence);
    // The note needs a real unit and a sentence to miss it in, so an empty field or a blank
    // sentence never shows it. The window is resized only when the note appears or goes.
    const bool notInSentence = hasWordContent(unit) && !text.trimmed().isEmpty() && !occurrence;
    if (notInSentence != _view->notInSentenceVisible()) {
        _view->setNotInSentenceVisible(notInSentence);
        _view->resizePanel(false);
    }
}

void CaptureOverlayController::hidePromotionPill() {
    // The candidate goes with the pill, because its range belongs to the sentence and selection it
    // was made from.
    _promotionCandidate.reset();
    if (_cardBuilt)
        _view->hidePromotionPill();
}

void CaptureOverlayController::unitTextDidChange() {
    if (!_cardBuilt)
        return;
    const QString unit = trimmedUnit();
    if (hasWordContent(unit))
        setUnitRequiredShown(false);
    updateUnitHighlight();
    _view->setDictionaryVisible(!unit.isEmpty());
    hidePromotionPill();
    if (dropStalePreview()) {
        renderContextPreview();
        _view->resizePanel(false);
    }
    // False keeps a manual pick while the user types, unless the script of the new unit forces a
    // language.
    updateLanguageSuggestion(false);
    scheduleExplanationRequest();
}

void CaptureOverlayController::sentenceTextDidChange() {
    if (!_cardBuilt)
        return;
    updateUnitHighlight();
    _view->fitSentenceHeight();
    hidePromotionPill();
    // The preview explained the unit in the old sentence, so it is stale though the unit is the
    // same. Clearing its key also drops an answer still on its way.
    dropStalePreview();
    renderContextPreview();
    _view->resizePanel(false);
}

void CaptureOverlayController::updateLanguageSuggestion(bool resetManualChoice) {
    if (resetManualChoice)
        _targetManuallyChosen = false;
    // Without a manual pick the target is worked out afresh from the learning language, so a
    // language forced by one unit does not stick when the next unit is in another script.
    const LanguageChoice choice =
        chooseCaptureLanguage({trimmedUnit(), _learningLanguage, _targetLanguage,
                               _targetManuallyChosen, _spanLanguage, _spanLanguageConfidence});
    _targetManuallyChosen = choice.manuallyChosen;
    if (choice.target != _targetLanguage || choice.suggestion != _suggestedTargetTag)
        updateTargetButton(choice.target, choice.suggestion);
}

void CaptureOverlayController::updateTargetButton(const QString& tag,
                                                  const std::optional<QString>& suggestion) {
    _targetLanguage = tag;
    _suggestedTargetTag = suggestion && !suggestion->isEmpty() ? suggestion : std::nullopt;
    if (_cardBuilt)
        _view->setTargetButton(_targetLanguage, _suggestedTargetTag);
}

void CaptureOverlayController::scheduleExplanationRequest() {
    // Each edit restarts the wait: edits at 0, 200 and 350 ms lead to one request, at 750 ms.
    cancel(_explainDebounceWorkItem);
    _explainDebounceWorkItem = _scheduler->schedule(kExplainDebounce, [self = QPointer(this)] {
        if (self)
            self->requestExplanationIfNeeded();
    });
}

void CaptureOverlayController::requestExplanationIfNeeded() {
    _explainDebounceWorkItem.reset();
    const QString unit = trimmedUnit();
    if (hasWordContent(unit) && capture_native::protocol::isEnglishTarget(_targetLanguage)) {
        // An edit undone within the wait, "cat" to "cats" and back, asks for nothing and leaves
        // the slot as it was.
        if (_lastRequestedExplanationUnit == unit)
            return;
        _lastRequestedExplanationUnit = unit;
        applyExplanationState(explanation_slot::Loading{}, true);
        if (onRequestExplanation)
            onRequestExplanation(unit, _targetLanguage, _selectedExplanationTag);
        return;
    }
    // Read before the reset below, so the withdrawal is sent once and not again at each later edit
    // that leaves nothing to explain.
    const bool answerMayCome = _lastRequestedExplanationUnit.has_value();
    _lastRequestedExplanationUnit.reset();
    if (capture_native::protocol::isEnglishTarget(_targetLanguage))
        applyExplanationState(explanation_slot::Hidden{}, true);
    else
        applyExplanationState(explanation_slot::LangUnsupported{}, true);
    // An explanation may still be on its way for the unit that was there: asking for no unit
    // makes the UI module drop it, so no old meaning lands beside the emptied field.
    if (answerMayCome && onRequestExplanation)
        onRequestExplanation(QString(), _targetLanguage, _selectedExplanationTag);
}

void CaptureOverlayController::showTargetMenu() {
    if (!_cardBuilt)
        return;
    QList<LanguageMenuEntry> entries;
    QStringList tags;
    for (const auto& [tag, name] : captureLanguageNames())
        tags << tag;
    // A target or suggestion outside the table is added at the end, with its tag as its title. The
    // test against the tags gathered so far keeps one that is both from appearing twice.
    if (!_targetLanguage.isEmpty() && !tags.contains(_targetLanguage))
        tags << _targetLanguage;
    if (_suggestedTargetTag && !tags.contains(*_suggestedTargetTag))
        tags << *_suggestedTargetTag;
    for (const QString& tag : tags) {
        QString title = languageDisplayName(tag);
        if (tag == _suggestedTargetTag)
            title += QStringLiteral(" — detected");
        entries.append({tag, title, tag == _targetLanguage});
    }
    _view->showLanguageMenu(entries);
}

void CaptureOverlayController::languagePicked(const QString& tag) {
    // Copied before updateTargetButton overwrites the member. Picking the current language again
    // still marks it as chosen by hand and removes the suggestion, but asks for nothing.
    const QString previous = _targetLanguage;
    _targetManuallyChosen = true;
    updateTargetButton(tag, std::nullopt);
    if (tag == previous)
        return;
    // The preview was asked for in the previous language, so it cannot stay beside the new one.
    if (dropStalePreview())
        renderContextPreview();
    if (!capture_native::protocol::isEnglishTarget(tag)) {
        applyExplanationState(explanation_slot::LangUnsupported{}, true);
        return;
    }
    const QString unit = trimmedUnit();
    if (unit.isEmpty()) {
        applyExplanationState(explanation_slot::Hidden{}, true);
        return;
    }
    // Asked without the debounce or the test for a repeated unit, since here the language changed
    // while the unit may be the same.
    applyExplanationState(explanation_slot::Loading{}, true);
    if (onRequestExplanation)
        onRequestExplanation(unit, tag, _selectedExplanationTag);
}

void CaptureOverlayController::sentenceSelectionDidChange(TextRange selected, bool selectedByWord) {
    if (!_cardBuilt)
        return;
    // Worked out anew for each selection, so the pill and the stored candidate always change
    // together here.
    _promotionCandidate = selectionCandidate(sentence(), selected, _targetLanguage, selectedByWord);
    if (_promotionCandidate)
        _view->showPromotionPill(_promotionCandidate->range);
    else
        _view->hidePromotionPill();
}

void CaptureOverlayController::sentenceFocusChanged(bool focused) {
    if (focused || !_cardBuilt)
        return;
    // Leaving the sentence ends the offer; gaining the focus changes nothing, as the selection
    // reports itself.
    hidePromotionPill();
    _view->collapseSentenceSelection();
}

void CaptureOverlayController::promoteSelectionToUnit() {
    if (!_cardBuilt)
        return;
    if (!_promotionCandidate) {
        _view->hidePromotionPill();
        return;
    }
    // The steps below bring the card in line with the new unit, much as unitTextDidChange does for
    // typing. The unit is read back from the field so that it is trimmed in the same way.
    _view->setUnitText(_promotionCandidate->promoted);
    const QString unit = trimmedUnit();
    if (hasWordContent(unit))
        setUnitRequiredShown(false);
    updateUnitHighlight();
    _view->setDictionaryVisible(!unit.isEmpty());
    if (dropStalePreview()) {
        renderContextPreview();
        _view->resizePanel(false);
    }
    // Comes after the candidate's text has been used, because hiding the pill also clears the
    // candidate.
    hidePromotionPill();
    // True drops a manual pick, unlike typing: the promoted unit gets its language from its script
    // or the learning language.
    updateLanguageSuggestion(true);
    scheduleExplanationRequest();
    _view->focusUnitField(true);
}

void CaptureOverlayController::showDictionaryTapped() {
    // Also guards the view pointer, as the unit is empty while no capture card is built.
    const QString unit = trimmedUnit();
    if (!unit.isEmpty())
        _view->showDictionary(unit);
}

} // namespace tarvelo::host
