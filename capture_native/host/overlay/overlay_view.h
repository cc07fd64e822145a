#pragma once

#include "capture_native/host/overlay/overlay_explanation.h"
#include "capture_native/host/overlay/selection_promotion.h"
#include "platform/appearance/appearance.h"

#include <QList>
#include <QString>
#include <optional>

namespace tarvelo::host {

// What a new capture card starts with.
struct OverlayCardContent {
    QString unit;
    QString context;
    bool alreadySaved = false;
    QString targetLanguage;
    std::optional<QString> suggestedTarget;
};

enum class SaveButtonState { Ready, Saving, Saved };

enum class AnnouncementPriority { Medium, High };

// Where an announcement is spoken from.
enum class AnnouncementSource { ExplanationSlot, ContextPreview, UnitEyebrow, NothingFound };

struct LanguageMenuEntry {
    QString tag;
    QString title;
    bool checked = false;
};

// The overlay's window and the card in it, as the controller drives it. A passive view:
// it reports the user's actions to the controller and changes only what it is told. Every
// operation on the card's views does nothing while no capture card is built. Main thread.
class OverlayView {
public:
    virtual ~OverlayView() = default;

    // The palette follows `mode`; System follows the application's appearance. Applies to
    // the next build, and to the card that is up when the application's appearance changes
    // (which the view reports to the controller first).
    virtual void setAppearance(platform::AppearanceMode mode) = 0;
    // Replaces the content with a fresh capture card: explanation slot hidden, in-sentence
    // line empty, Save ready, language button as `content` says. Not yet on screen.
    virtual void buildCaptureCard(const OverlayCardContent& content) = 0;
    // Replaces the content with the "Nothing found." card and its `hint`; drops the
    // capture card's parts.
    virtual void buildNothingFoundCard(const QString& hint) = 0;
    // Sizes the window to its card, places it on the pointer's screen and brings it to the
    // front with the keyboard, without activating the application.
    virtual void presentOnPointerScreen() = 0;
    // Takes the window off screen; it is kept for the next card.
    virtual void hidePanel() = 0;

    virtual QString unitText() const = 0;
    virtual QString sentenceText() const = 0;
    // Sets the unit field's text without reporting an edit.
    virtual void setUnitText(const QString& text) = 0;
    // Keyboard focus to the unit field, optionally selecting all of its text.
    virtual void focusUnitField(bool selectAll) = 0;
    // An input method is composing in the sentence.
    virtual bool sentenceIsComposing() const = 0;

    // The eyebrow row and the unit box's alert border; when off, the box takes its focus
    // look for `unitFocused`.
    virtual void setRequiredShown(bool shown, bool unitFocused) = 0;
    virtual void setUnitFocusLook(bool focused) = 0;
    virtual void setDictionaryVisible(bool visible) = 0;
    // Underlines `occurrence` of the unit in the sentence (none: no underline).
    virtual void setUnitHighlight(std::optional<TextRange> occurrence) = 0;
    virtual void setNotInSentenceVisible(bool visible) = 0;
    virtual bool notInSentenceVisible() const = 0;
    virtual void fitSentenceHeight() = 0;

    virtual void renderExplanation(const ExplanationSlotState& state, bool sensesExpanded) = 0;
    // Makes the origin section just expanded transparent and fades it in.
    virtual void fadeInOriginSection() = 0;
    // `visible` false hides the line whatever the state.
    virtual void renderContextPreview(const ContextPreviewSlot& slot, bool visible) = 0;

    // The language button: shown only with a suggestion.
    virtual void setTargetButton(const QString& tag, const std::optional<QString>& suggestion) = 0;
    virtual void showLanguageMenu(const QList<LanguageMenuEntry>& entries) = 0;

    virtual void setSaveState(SaveButtonState state) = 0;
    // An empty text takes the hint away.
    virtual void showSaveHint(const QString& text) = 0;

    virtual void showPromotionPill(TextRange range) = 0;
    virtual void hidePromotionPill() = 0;
    virtual void collapseSentenceSelection() = 0;

    virtual void showDictionary(const QString& word) = 0;

    // Refits the window's height to the card, keeping its top edge.
    virtual void resizePanel(bool animated) = 0;
    virtual void announce(AnnouncementSource source, const QString& text,
                          AnnouncementPriority priority) = 0;
};

} // namespace tarvelo::host
