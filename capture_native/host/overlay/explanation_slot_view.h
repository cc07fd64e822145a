#pragma once

#include "capture_native/host/capture/palette/overlay_palette.h"
#include "capture_native/host/overlay/overlay_explanation.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>

namespace tarvelo::host {

// The card's two explanation areas: the top slot under the unit (notice, spinner, or the
// explanation: pronunciations, chips, meaning, attribution) and the depth slot under the
// sentence ("How it evolved", expandable, scrolling beyond 240). Each render rebuilds
// their rows. The widgets belong to the card's layout. Main thread.
class ExplanationSlotView {
public:
    ExplanationSlotView(QWidget* topSlot, QWidget* topDivider, QWidget* depthSlot,
                        QWidget* depthDivider);

    std::function<void()> onRetry;
    std::function<void()> onToggleOrigin;

    void render(const ExplanationSlotState& state, bool expanded, const OverlayPalette& palette);
    // The origin's scroll area, once shown expanded.
    QScrollArea* originScrollArea() const { return _originScroll; }

private:
    void addReadyRows(const OverlayExplanation& explanation, const OverlayPalette& palette);
    void addDepthRows(const OverlayOrigin& origin, bool expanded, const OverlayPalette& palette);

    QPointer<QWidget> _top;
    QPointer<QWidget> _topDivider;
    QPointer<QWidget> _depth;
    QPointer<QWidget> _depthDivider;
    QPointer<QScrollArea> _originScroll;
};

// The in-sentence line: the "✦ Explain here" offer, a spinner, a failure with Retry, or the
// meaning of the sentence and of the word in it.
class ContextPreviewView {
public:
    explicit ContextPreviewView(QWidget* line);

    std::function<void()> onExplain;

    void render(const ContextPreviewSlot& slot, bool visible, const OverlayPalette& palette);

private:
    QPointer<QWidget> _line;
};

} // namespace tarvelo::host
