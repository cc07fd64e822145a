#pragma once

#include "capture_native/host/overlay/explanation_slot_view.h"
#include "capture_native/host/overlay/overlay_chrome_button.h"
#include "capture_native/host/overlay/overlay_colours.h"
#include "capture_native/host/overlay/overlay_view.h"
#include "capture_native/host/overlay/quiet_text_field.h"
#include "capture_native/host/overlay/quiet_text_view.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>
#include <memory>

namespace tarvelo::host {

// The capture card's content: the unit row, the explanation slot, the sentence with its
// in-sentence line, the origin slot, the bottom row with Save, and, placed by hand over
// them, the "set as word" pill and the Close button. It owns its views and takes its
// colours from `colours`, which must outlive it; the view wires their actions to the
// controller. Main thread.
class CaptureCard : public QWidget {
    Q_OBJECT
public:
    CaptureCard(const OverlayCardContent& content, OverlayColours& colours);

    const OverlayPalette& palette() const { return _colours.palette(); }

    QWidget* eyebrowRow = nullptr;
    QFrame* unitBox = nullptr;
    QuietTextField* unitField = nullptr;
    OverlayLanguageButton* targetButton = nullptr;
    QLabel* alreadySavedLine = nullptr;
    QWidget* topSlot = nullptr;
    QWidget* topDivider = nullptr;
    QFrame* sentenceBox = nullptr;
    QuietTextView* sentenceView = nullptr;
    QWidget* contextPreviewLine = nullptr;
    QLabel* notInSentenceLabel = nullptr;
    QWidget* depthSlot = nullptr;
    QWidget* depthDivider = nullptr;
    OverlayChromeButton* dictionaryButton = nullptr;
    QLabel* hintLabel = nullptr;
    OverlaySaveButton* saveButton = nullptr;
    PillButton* pill = nullptr;
    OverlayChromeButton* closeButton = nullptr;
    // The sentence as last reported, so a change of formatting is not taken for an edit.
    QString reportedSentence;

    ExplanationSlotView& explanationView() { return *_explanation; }
    ContextPreviewView& previewView() { return *_preview; }

    // The language button's state: shown only with a suggestion.
    void setTargetButton(const QString& tag, const std::optional<QString>& suggestion);
    // Underlines `occurrence` of the unit in the sentence, or nothing.
    void setUnitHighlight(std::optional<TextRange> occurrence);
    // The unit's and the sentence's boxes: a border of `width` in `border`.
    void paintUnitBox(PaletteRole border, double width);
    void paintSentenceBox(double width);
    // Tab order: unit, sentence, the language button when shown, Save.
    void updateKeyViewLoop();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeUnitRow(const OverlayCardContent& content);
    QWidget* makeSentenceSection(const OverlayCardContent& content);
    QWidget* makeBottomRow();

    OverlayColours& _colours;
    std::unique_ptr<ExplanationSlotView> _explanation;
    std::unique_ptr<ContextPreviewView> _preview;
};

// The "Nothing found." card: title, the hint naming the capture shortcut, and a footer.
class NothingFoundCard : public QWidget {
    Q_OBJECT
public:
    NothingFoundCard(const QString& hint, OverlayColours& colours);
    QLabel* title = nullptr;
    QLabel* hint = nullptr;
};

} // namespace tarvelo::host
