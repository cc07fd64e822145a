// The card's editing: the unit and the sentence, the required state, the capture language
// and its menu, the debounced explanation request and the promotion of a selection.
#include "capture_native/host/overlay/capture_languages.h"
#include "capture_native/host/overlay/capture_overlay_controller.h"

#include <QPointer>

namespace tarvelo::host {
namespace {

using namespace std::chrono_literals;

constexpr auto kExplainDebounce = 400ms;

} // namespace

void CaptureOverlayController::setUnitRequiredShown(bool shown) {
    if (shown == _unitRequiredShown)
        return;
    _unitRequiredShown = shown;
    if (!_cardBuilt)
        return;
    _surface->setRequiredShown(shown, _unitFocused);
    if (shown)
        _surface->announce(AnnouncementSource::UnitEyebrow,
                           QStringLiteral("Word or phrase required"), AnnouncementPriority::High);
    _surface->resizePanel(false);
}

void CaptureOverlayController::unitFocusChanged(bool focused) {
    _unitFocused = focused;
    if (_cardBuilt && !_unitRequiredShown)
        _surface->setUnitFocusLook(focused);
}

void CaptureOverlayController::updateUnitHighlight() {
    if (!_cardBuilt || _surface->sentenceIsComposing())
        return;
    const QString unit = trimmedUnit();
    const QString text = sentence();
    std::optional<TextRange> occurrence;
    if (!unit.isEmpty()) {
        const qsizetype at = text.indexOf(unit, 0, Qt::CaseInsensitive);
        if (at >= 0)
            occurrence = TextRange{at, unit.size()};
    }
    _surface->setUnitHighlight(occurrence);
    const bool notInSentence = hasWordContent(unit) && !text.trimmed().isEmpty() && !occurrence;
    if (notInSentence != _surface->notInSentenceVisible()) {
        _surface->setNotInSentenceVisible(notInSentence);
        _surface->resizePanel(false);
    }
}

void CaptureOverlayController::hidePromotionPill() {
    _promotionCandidate.reset();
    if (_cardBuilt)
        _surface->hidePromotionPill();
}

void CaptureOverlayController::unitTextDidChange() {
    if (!_cardBuilt)
        return;
    const QString unit = trimmedUnit();
    if (hasWordContent(unit))
        setUnitRequiredShown(false);
    updateUnitHighlight();
    _surface->setDictionaryVisible(!unit.isEmpty());
    hidePromotionPill();
    if (dropStalePreview()) {
        renderContextPreview();
        _surface->resizePanel(false);
    }
    updateLanguageSuggestion(false);
    scheduleExplanationRequest();
}

void CaptureOverlayController::sentenceTextDidChange() {
    if (!_cardBuilt)
        return;
    updateUnitHighlight();
    _surface->fitSentenceHeight();
    hidePromotionPill();
    dropStalePreview();
    renderContextPreview();
    _surface->resizePanel(false);
}

void CaptureOverlayController::updateLanguageSuggestion(bool resetManualChoice) {
    if (resetManualChoice)
        _targetManuallyChosen = false;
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
        _surface->setTargetButton(_targetLanguage, _suggestedTargetTag);
}

void CaptureOverlayController::scheduleExplanationRequest() {
    cancel(_explainDebounceWorkItem);
    _explainDebounceWorkItem = _scheduler->schedule(kExplainDebounce, [self = QPointer(this)] {
        if (self)
            self->requestExplanationIfNeeded();
    });
}

void CaptureOverlayController::requestExplanationIfNeeded() {
    _explainDebounceWorkItem.reset();
    const QString unit = trimmedUnit();
    if (hasWordContent(unit) && isEnglishTarget(_targetLanguage)) {
        if (_lastRequestedExplanationUnit == unit)
            return;
        _lastRequestedExplanationUnit = unit;
        applyExplanationState(explanation_slot::Loading{}, true);
        if (onRequestExplanation)
            onRequestExplanation(unit, _targetLanguage, _selectedExplanationTag);
        return;
    }
    const bool answerMayCome = _lastRequestedExplanationUnit.has_value();
    _lastRequestedExplanationUnit.reset();
    if (isEnglishTarget(_targetLanguage))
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
    _surface->showLanguageMenu(entries);
}

void CaptureOverlayController::languagePicked(const QString& tag) {
    const QString previous = _targetLanguage;
    _targetManuallyChosen = true;
    updateTargetButton(tag, std::nullopt);
    if (tag == previous)
        return;
    if (dropStalePreview())
        renderContextPreview();
    if (!isEnglishTarget(tag)) {
        applyExplanationState(explanation_slot::LangUnsupported{}, true);
        return;
    }
    const QString unit = trimmedUnit();
    if (unit.isEmpty()) {
        applyExplanationState(explanation_slot::Hidden{}, true);
        return;
    }
    applyExplanationState(explanation_slot::Loading{}, true);
    if (onRequestExplanation)
        onRequestExplanation(unit, tag, _selectedExplanationTag);
}

void CaptureOverlayController::sentenceSelectionDidChange(TextRange selected, bool selectedByWord) {
    if (!_cardBuilt)
        return;
    _promotionCandidate = selectionCandidate(sentence(), selected, _targetLanguage, selectedByWord);
    if (_promotionCandidate)
        _surface->showPromotionPill(_promotionCandidate->range);
    else
        _surface->hidePromotionPill();
}

void CaptureOverlayController::sentenceFocusChanged(bool focused) {
    if (focused || !_cardBuilt)
        return;
    hidePromotionPill();
    _surface->collapseSentenceSelection();
}

void CaptureOverlayController::promoteSelectionToUnit() {
    if (!_cardBuilt)
        return;
    if (!_promotionCandidate) {
        _surface->hidePromotionPill();
        return;
    }
    _surface->setUnitText(_promotionCandidate->promoted);
    const QString unit = trimmedUnit();
    if (hasWordContent(unit))
        setUnitRequiredShown(false);
    updateUnitHighlight();
    _surface->setDictionaryVisible(!unit.isEmpty());
    if (dropStalePreview()) {
        renderContextPreview();
        _surface->resizePanel(false);
    }
    hidePromotionPill();
    updateLanguageSuggestion(true);
    scheduleExplanationRequest();
    _surface->focusUnitField(true);
}

void CaptureOverlayController::showDictionaryTapped() {
    const QString unit = trimmedUnit();
    if (!unit.isEmpty())
        _surface->showDictionary(unit);
}

} // namespace tarvelo::host
