#pragma once

#include "capture_native/host/overlay/capture_card.h"
#include "capture_native/host/overlay/capture_overlay_controller.h"
#include "capture_native/host/overlay/capture_overlay_panel.h"
#include "capture_native/host/overlay/dictionary_popup.h"
#include "capture_native/host/overlay/overlay_view.h"
#include "platform/appearance/appearance.h"
#include "platform/dictionary/dictionary.h"

#include <QMenu>
#include <QPointer>
#include <memory>

namespace tarvelo::host {

// The overlay's real window and cards: a CaptureOverlayPanel whose content each build
// replaces, with every control wired to `controller`. A change of `appearance` (the
// application's, which must outlive it) recolours what is up in place. `dictionary` may be
// null (then none is installed). Main thread.
class OverlayPanelView : public OverlayView {
public:
    OverlayPanelView(CaptureOverlayController& controller, const platform::Appearance& appearance,
                     std::shared_ptr<platform::Dictionary> dictionary);
    ~OverlayPanelView() override;

    CaptureOverlayPanel& panel() { return *_panel; }
    CaptureCard* card() const { return _card; }
    NothingFoundCard* nothingFoundCard() const { return _nothingFound; }
    QMenu* languageMenu() const { return _menu; }
    DictionaryPopup* dictionaryPopup() const { return _dictionaryPopup; }

    void setAppearance(platform::AppearanceMode mode) override { _mode = mode; }
    void buildCaptureCard(const OverlayCardContent& content) override;
    void buildNothingFoundCard(const QString& hint) override;
    void presentOnPointerScreen() override;
    void hidePanel() override;
    QString unitText() const override;
    QString sentenceText() const override;
    void setUnitText(const QString& text) override;
    void focusUnitField(bool selectAll) override;
    bool sentenceIsComposing() const override;
    void setRequiredShown(bool shown, bool unitFocused) override;
    void setUnitFocusLook(bool focused) override;
    void setDictionaryVisible(bool visible) override;
    void setUnitHighlight(std::optional<TextRange> occurrence) override;
    void setNotInSentenceVisible(bool visible) override;
    bool notInSentenceVisible() const override;
    void fitSentenceHeight() override;
    void renderExplanation(const ExplanationSlotState& state, bool sensesExpanded) override;
    void fadeInOriginSection() override;
    void renderContextPreview(const ContextPreviewSlot& slot, bool visible) override;
    void setTargetButton(const QString& tag, const std::optional<QString>& suggestion) override;
    void showLanguageMenu(const QList<LanguageMenuEntry>& entries) override;
    void setSaveState(SaveButtonState state) override;
    void showSaveHint(const QString& text) override;
    void showPromotionPill(TextRange range) override;
    void hidePromotionPill() override;
    void collapseSentenceSelection() override;
    void showDictionary(const QString& word) override;
    void resizePanel(bool animated) override;
    void announce(AnnouncementSource source, const QString& text,
                  AnnouncementPriority priority) override;

private:
    OverlayPalette resolvePalette() const;
    void followAppearance();
    void wire(CaptureCard& card);

    QPointer<CaptureOverlayController> _controller;
    const platform::Appearance& _appearance;
    std::shared_ptr<platform::Dictionary> _dictionary;
    platform::AppearanceMode _mode = platform::AppearanceMode::System;
    // Before the panel: its widgets take their colours here until they go.
    OverlayColours _colours;
    std::unique_ptr<CaptureOverlayPanel> _panel;
    QPointer<CaptureCard> _card;
    QPointer<NothingFoundCard> _nothingFound;
    QPointer<QMenu> _menu;
    QPointer<DictionaryPopup> _dictionaryPopup;
};

// The controller's view factory for the real window.
CaptureOverlayController::ViewFactory
overlayPanelViewFactory(const platform::Appearance& appearance,
                        std::shared_ptr<platform::Dictionary> dictionary);

// The overlay as the host runs it: the real window, the dictionary server of the settings
// and timers on the event loop. `appearance` must outlive it; `captureShortcutDisplay` is
// read at every "Nothing found." card.
std::unique_ptr<CaptureOverlayController>
makeDesktopOverlayController(const platform::Appearance& appearance,
                             std::function<QString()> captureShortcutDisplay);

} // namespace tarvelo::host
