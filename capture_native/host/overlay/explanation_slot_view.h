#pragma once

#include "capture_native/host/overlay/overlay_colours.h"
#include "capture_native/host/overlay/overlay_explanation.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>

namespace tarvelo::host {

// The card's two explanation areas: the top slot under the unit (notice, spinner, or the
// explanation: pronunciations, chips, meaning, attribution) and the depth slot under the
// sentence ("How it evolved", expandable, scrolling beyond 240). Each render rebuilds
// their rows, coloured by `colours`. The widgets belong to the card's layout. Main thread.
class ExplanationSlotView {
public:
    ExplanationSlotView(QWidget* topSlot, QWidget* topDivider, QWidget* depthSlot,
                        QWidget* depthDivider, OverlayColours& colours);

    std::function<void()> onRetry;
    std::function<void()> onToggleOrigin;

    void render(const ExplanationSlotState& state, bool expanded);
    // The origin's scroll area, once shown expanded.
    QScrollArea* originScrollArea() const { return _originScroll; }

private:
    void addReadyRows(const OverlayExplanation& explanation);
    void addDepthRows(const OverlayOrigin& origin, bool expanded);
    QWidget* twoColumnRow(const QString& heading, QLabel* content);

    QPointer<QWidget> _top;
    QPointer<QWidget> _topDivider;
    QPointer<QWidget> _depth;
    QPointer<QWidget> _depthDivider;
    QPointer<QScrollArea> _originScroll;
    OverlayColours& _colours;
};

// The in-sentence line: the "✦ Explain here" offer, a spinner, a failure with Retry, or the
// meaning of the sentence and of the word in it.
class ContextPreviewView {
public:
    ContextPreviewView(QWidget* line, OverlayColours& colours);

    std::function<void()> onExplain;

    void render(const ContextPreviewSlot& slot, bool visible);

private:
    QPointer<QWidget> _line;
    OverlayColours& _colours;
};

} // namespace tarvelo::host
