#pragma once

#include "capture_native/host/overlay/overlay_capture.h"
#include "capture_native/host/overlay/overlay_explanation.h"
#include "capture_native/host/overlay/overlay_scheduler.h"
#include "capture_native/host/overlay/overlay_view.h"
#include "capture_native/host/overlay/selection_promotion.h"
#include "platform/appearance/appearance.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tarvelo::host {

// The owner of the floating capture card: the capture on screen, its editing state
// (capture and explanation language, suggestion, required state), the two slots the UI
// module fills, the card's timers (debounced explanation request, close after saving) and
// the callbacks through which the card talks to the plug-in. It draws nothing itself: it
// drives an OverlayView, made on first use and kept. Created once by the plug-in and
// kept for the process. Main thread only; no operation fails.
class CaptureOverlayController : public QObject {
    Q_OBJECT
public:
    using SaveCompletion = std::function<void(bool saved, std::optional<QString> message)>;
    using ViewFactory = std::function<std::unique_ptr<OverlayView>(CaptureOverlayController&)>;

    // `makeView` is called once, by the first show; `captureShortcutDisplay` is read at
    // every "Nothing found." card (none: "Alt+E").
    CaptureOverlayController(ViewFactory makeView, std::unique_ptr<OverlayScheduler> scheduler,
                             std::function<QString()> captureShortcutDisplay = {});
    ~CaptureOverlayController() override;

    // Set by the plug-in; unset ones are skipped. The save completion may be called once,
    // on any thread; its answer is applied on the main thread, to the card that asked only.
    std::function<void(const OverlaySaveRequest&, SaveCompletion)> onSave;
    std::function<void()> onDismiss;
    // An empty unit withdraws the explanation asked for before.
    std::function<void(const QString& unit, const QString& targetLanguage,
                       const QString& explanationLanguage)>
        onRequestExplanation;
    std::function<void(const QString& unit, const QString& sentence, const QString& targetLanguage,
                       const QString& explanationLanguage)>
        onRequestContextPreview;
    // The cards' appearance from the next one on; System follows the application's. The
    // plug-in sets it with each capture; it holds until the application's appearance changes.
    void setAppearanceOverride(platform::AppearanceMode mode) { _appearanceOverride = mode; }
    platform::AppearanceMode appearanceOverride() const { return _appearanceOverride; }
    // Reported by the view. The override was the application's appearance when the card was
    // asked for, so a change since is the user's newer choice: it is dropped, for the card
    // that is up too.
    void applicationAppearanceChanged();

    // Presents the capture card, replacing any card on screen.
    void show(const OverlayCapture& capture);
    // Presents the "Nothing found." card, replacing any card on screen.
    void showNothingFound();
    // Closes the card (Esc, Close, and 0.7 s after a save) and reports it with onDismiss.
    void dismiss();
    // A state pushed by the UI module (or set by the card): stored, drawn, announced when
    // it changed, and the window refitted on the next turn when `resize`. Dropped while no
    // capture card is built.
    void applyExplanationState(const ExplanationSlotState& state, bool resize);
    // An in-sentence answer; dropped unless the unit field still holds the unit it was
    // asked for.
    void updateContextPreview(const ContextPreviewSlot& slot);

    // The card's actions, reported by the view.
    void unitTextDidChange();
    void sentenceTextDidChange();
    void unitFocusChanged(bool focused);
    void sentenceFocusChanged(bool focused);
    void sentenceSelectionDidChange(TextRange selected, bool selectedByWord);
    void promoteSelectionToUnit();
    void handleSave();
    void retryExplanation();
    void toggleSensesTapped();
    void contextPreviewTapped();
    void showTargetMenu();
    void languagePicked(const QString& tag);
    void showDictionaryTapped();

    const std::optional<OverlayCapture>& current() const { return _current; }
    const QString& targetLanguage() const { return _targetLanguage; }
    const std::optional<QString>& suggestedTargetTag() const { return _suggestedTargetTag; }
    const QString& selectedExplanationTag() const { return _selectedExplanationTag; }
    bool targetManuallyChosen() const { return _targetManuallyChosen; }
    const ExplanationSlotState& explanationState() const { return _explanationState; }
    bool sensesExpanded() const { return _sensesExpanded; }
    const ContextPreviewSlot& contextPreview() const { return _contextPreview; }
    const std::optional<QString>& lastRequestedExplanationUnit() const {
        return _lastRequestedExplanationUnit;
    }
    const std::optional<PromotionCandidate>& promotionCandidate() const {
        return _promotionCandidate;
    }
    // Null before the first card.
    OverlayView* view() const { return _view.get(); }

private:
    OverlayView& ensureView();
    QString trimmedUnit() const;
    QString sentence() const;
    void cancel(std::unique_ptr<ScheduledWork>& work);
    void deferResize(bool animated);
    void setUnitRequiredShown(bool shown);
    void updateUnitHighlight();
    bool dropStalePreview();
    void renderContextPreview();
    void updateLanguageSuggestion(bool resetManualChoice);
    void updateTargetButton(const QString& tag, const std::optional<QString>& suggestion);
    void scheduleExplanationRequest();
    void requestExplanationIfNeeded();
    void finishSave(quint64 epoch, bool saved, const std::optional<QString>& message);
    void markSavedAndScheduleDismiss();
    void hidePromotionPill();

    ViewFactory _makeView;
    std::unique_ptr<OverlayScheduler> _scheduler;
    std::function<QString()> _captureShortcutDisplay;
    std::unique_ptr<OverlayView> _view;
    platform::AppearanceMode _appearanceOverride = platform::AppearanceMode::System;
    bool _cardBuilt = false;

    std::optional<OverlayCapture> _current;
    bool _unitFocused = false;
    bool _unitRequiredShown = false;
    std::optional<QString> _suggestedTargetTag;
    QString _targetLanguage = QStringLiteral("en");
    QString _learningLanguage = QStringLiteral("en");
    std::optional<QString> _spanLanguage;
    double _spanLanguageConfidence = 0;
    bool _targetManuallyChosen = false;
    QString _selectedExplanationTag = QStringLiteral("en");
    ExplanationSlotState _explanationState = explanation_slot::Hidden{};
    bool _sensesExpanded = false;
    ContextPreviewSlot _contextPreview = context_preview::Idle{};
    std::optional<QString> _contextPreviewUnit;
    SaveButtonState _saveState = SaveButtonState::Ready;
    bool _saveHintShown = false;
    std::unique_ptr<ScheduledWork> _dismissWorkItem;
    quint64 _saveEpoch = 0;
    std::optional<PromotionCandidate> _promotionCandidate;
    std::unique_ptr<ScheduledWork> _explainDebounceWorkItem;
    std::optional<QString> _lastRequestedExplanationUnit;
};

} // namespace tarvelo::host
