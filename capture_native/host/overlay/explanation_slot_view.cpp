/*
 * Turns the state of a word's explanation into rows of widgets inside slots that the card
 * provides. Each render empties its slots and builds them anew from the state passed in, so
 * nothing of an earlier state carries over and the views keep no copy of it. Clicks go out through
 * callbacks; the views change nothing themselves, and a new look needs another render. Colours are
 * applied through callbacks given to the shared colours object, which must outlive both views.
 */
#include "capture_native/host/overlay/explanation_slot_view.h"

#include "capture_native/host/overlay/overlay_chrome_button.h"
#include "capture_native/host/overlay/overlay_fonts.h"
#include "capture_native/host/overlay/overlay_rows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tarvelo::host {
namespace {

// Tallest the origin's scroll area may get, in pixels; a shorter section gets just its own height.
constexpr int kOriginMaxHeight = 240;

// The row starts without a parent and gets one when it is added to a layout. Its margins are zero,
// so rows line up with the edges of the slot that holds them.
QWidget* makeRow(QBoxLayout::Direction direction, int spacing) {
    auto* row = new QWidget;
    auto* layout = new QBoxLayout(direction, row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return row;
}

// The cast is unchecked: the widget must already have a QBoxLayout or a class derived from it.
// Rows from makeRow do, and the slots handed to the views must too.
QBoxLayout* boxOf(QWidget* widget) {
    return static_cast<QBoxLayout*>(widget->layout());
}

// Shown at once: a new child of a visible slot would otherwise count for nothing in the
// card's height until the next turn of the event loop.
void addRow(QBoxLayout* layout, QWidget* row, Qt::Alignment alignment = {}) {
    // Adding comes before showing, because it gives the row its parent; a widget shown without one
    // would open as a window of its own.
    layout->addWidget(row, 0, alignment);
    row->show();
}

// Mixed fonts need rich text: every outside text in it is escaped.
QString span(const QString& text, const QFont& font, const QColor& color) {
    // The text is filled in last, so a "%1" inside it is not taken for a marker by a later arg.
    // The font must be sized in pixels, since pixelSize() is -1 for one sized in points.
    return QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px; font-weight:%3; "
                          "color:%4\">%5</span>")
        .arg(font.family().toHtmlEscaped())
        .arg(font.pixelSize())
        .arg(font.weight())
        .arg(color.name(QColor::HexRgb), text.toHtmlEscaped());
}

// One step of the origin: its number, title and text.
QString evolutionStepHtml(int number, const OverlayEvolutionStep& step,
                          const OverlayPalette& palette) {
    // Step 1 with title "Old French" and text "a cup" reads "1 Old French. a cup"; without a title
    // it reads "1 a cup", as the full stop is added only between a title and a text.
    const QFont serif = overlaySerifFont(15, QFont::Normal);
    QString html = span(QString::number(number) + QStringLiteral("  "),
                        overlaySystemFont(11, QFont::DemiBold), palette.ink2);
    if (!step.title.isEmpty())
        html += span(step.title, overlaySerifFont(15, QFont::DemiBold), palette.ink);
    if (!step.title.isEmpty() && !step.text.isEmpty())
        html += span(QStringLiteral(".  "), serif, palette.ink);
    html += span(step.text, serif, palette.ink);
    return html;
}

} // namespace

ExplanationSlotView::ExplanationSlotView(QWidget* topSlot, QWidget* topDivider, QWidget* depthSlot,
                                         QWidget* depthDivider, OverlayColours& colours)
    : _top(topSlot)
    , _topDivider(topDivider)
    , _depth(depthSlot)
    , _depthDivider(depthDivider)
    , _colours(colours) {}

// The fixed heading width makes the contents of successive rows start at the same place, 64 + 12 =
// 76 pixels in, even under an empty heading. In a row 404 wide the content gets the remaining 328.
QWidget* ExplanationSlotView::twoColumnRow(const QString& heading, QLabel* content) {
    QWidget* row = makeRow(QBoxLayout::LeftToRight, 12);
    QLabel* head = makePlainLabel(heading, overlaySystemFont(11, QFont::DemiBold), _colours,
                                  &OverlayPalette::ink2);
    head->setFixedWidth(64);
    boxOf(row)->addWidget(head, 0, Qt::AlignTop);
    boxOf(row)->addWidget(content, 1);
    return row;
}

void ExplanationSlotView::render(const ExplanationSlotState& state, bool expanded) {
    // The slots belong to the card and may be gone before this view; then there is nothing to draw
    // into.
    if (!_top || !_depth)
        return;
    clearLayout(_top->layout());
    clearLayout(_depth->layout());
    // Reset here so that originScrollArea() answers null unless this render ends with an expanded
    // origin.
    _originScroll = nullptr;
    // The depth area starts hidden in every render; only a ready explanation whose origin has
    // content brings it back.
    _depth->hide();
    _depthDivider->hide();
    using namespace explanation_slot;
    QBoxLayout* top = boxOf(_top);
    bool shown = true;
    if (std::holds_alternative<Hidden>(state)) {
        shown = false;
    } else if (std::holds_alternative<LangUnsupported>(state)) {
        addRow(top, makeNoticeRow(QStringLiteral("Meaning not available for this language "
                                                 "yet. You can still save, review, and "
                                                 "export this word."),
                                  _colours));
    } else if (std::holds_alternative<Loading>(state)) {
        addRow(top, makeLoadingRow(QStringLiteral("Filling in the meaning…"), _colours));
    } else if (const auto* failed = std::get_if<Failed>(&state)) {
        // The failure's own message wins over the general one. onRetry is read at the click, not
        // now, so it may be set or replaced after the row is built.
        addRow(top,
               makeNoticeRow(
                   failed->problem.isEmpty()
                       ? QStringLiteral("Couldn’t load the meaning here — it’ll be in your Word "
                                        "Book.")
                       : failed->problem,
                   _colours, [this] {
                       if (onRetry)
                           onRetry();
                   }));
    } else if (std::holds_alternative<NotAWord>(state)) {
        addRow(top, makeNoticeRow(QStringLiteral("This doesn’t look like a word — nothing to "
                                                 "explain. You can still save it."),
                                  _colours));
    } else {
        // Ready is what remains after the tests above. A state added to the variant needs its own
        // branch before this one, or std::get throws here.
        const OverlayExplanation& explanation = std::get<Ready>(state).explanation;
        addReadyRows(explanation);
        if (explanation.origin && explanation.origin->hasContent()) {
            _depth->show();
            _depthDivider->show();
            addDepthRows(*explanation.origin, expanded);
        }
    }
    // The top slot and its divider go together, and both stay visible in every state but Hidden.
    _top->setVisible(shown);
    _topDivider->setVisible(shown);
}

void ExplanationSlotView::addReadyRows(const OverlayExplanation& explanation) {
    QBoxLayout* top = boxOf(_top);
    const QFont serif = overlaySerifFont(15, QFont::Normal);
    // Each reading gets its own row, holding just the pronunciations it has: one with only a US
    // form shows a single label, and one with neither is skipped so that no empty row takes up
    // space.
    for (const OverlayReading& reading : explanation.readings) {
        if (reading.ipaUs.isEmpty() && reading.ipaUk.isEmpty())
            continue;
        QWidget* row = makeRow(QBoxLayout::LeftToRight, 8);
        row->setObjectName(QStringLiteral("pronunciations"));
        if (!reading.ipaUs.isEmpty()) {
            QLabel* us = makePlainLabel("US /" + reading.ipaUs + "/", serif, _colours,
                                        &OverlayPalette::ink2);
            us->setAccessibleName(QStringLiteral("US pronunciation"));
            boxOf(row)->addWidget(us);
        }
        if (!reading.ipaUk.isEmpty()) {
            QLabel* uk = makePlainLabel("UK /" + reading.ipaUk + "/", serif, _colours,
                                        &OverlayPalette::ink2);
            uk->setAccessibleName(QStringLiteral("UK pronunciation"));
            boxOf(row)->addWidget(uk);
        }
        // The stretch takes the spare width, keeping the labels together at the left.
        boxOf(row)->addStretch();
        addRow(top, row);
    }
    if (!explanation.posChips.isEmpty()) {
        QWidget* row = makeRow(QBoxLayout::LeftToRight, 8);
        row->setObjectName(QStringLiteral("chips"));
        for (const QString& chip : explanation.posChips) {
            QLabel* label = makePlainLabel(chip.toUpper(), overlaySystemFont(11, QFont::DemiBold),
                                           _colours, &OverlayPalette::ink2);
            // The style sheet's selector below matches this name; changing one without the other
            // loses the chip's border and padding.
            label->setObjectName(QStringLiteral("chip"));
            // Its colour in its style sheet too: a new sheet puts back the palette it had.
            _colours.paint(label, [](QLabel& target, const OverlayPalette& palette) {
                target.setStyleSheet(
                    QStringLiteral("QLabel#chip { color: %1; border: 1px solid %2; "
                                   "border-radius: 5px; padding: 2px 7px; }")
                        .arg(cssColor(palette.ink2), palette.saveEdge.name(QColor::HexArgb)));
            });
            boxOf(row)->addWidget(label);
        }
        boxOf(row)->addStretch();
        addRow(top, row);
    }
    // One text is shown, not both: the summary, or the full meaning when there is no summary.
    QLabel* main =
        makePlainLabel(explanation.summary.isEmpty() ? explanation.meaning : explanation.summary,
                       serif, _colours, &OverlayPalette::ink, true);
    main->setObjectName(QStringLiteral("meaning"));
    addRow(top, main);
    QLabel* attribution =
        makePlainLabel(QStringLiteral("✦ WordNet · GCIDE"), overlaySystemFont(11, QFont::Medium),
                       _colours, &OverlayPalette::ink2);
    attribution->setToolTip(
        QStringLiteral("Senses from WordNet 3.0, origin from GCIDE, readings by eSpeak NG"));
    attribution->setAccessibleName(
        QStringLiteral("Explanation from WordNet 3.0 and GCIDE, readings by eSpeak NG"));
    addRow(top, attribution);
}

// Builds the header that folds and unfolds the origin and, when expanded, the section below it.
// The section is filled completely before it goes into its scroll area, because its height has to
// be measured first.
void ExplanationSlotView::addDepthRows(const OverlayOrigin& origin, bool expanded) {
    QBoxLayout* depth = boxOf(_depth);
    auto* header = new OverlayChromeButton;
    header->setObjectName(QStringLiteral("originHeader"));
    header->setPadding(0, 2);
    header->setBorder(0, Qt::transparent);
    // The arrow is fixed by the value captured in this render, so a later change of colours
    // repaints the same arrow. It turns only when render is called again with the other value.
    _colours.paint(header, [expanded](OverlayChromeButton& target, const OverlayPalette& palette) {
        target.setTitleRuns({{expanded ? QStringLiteral("▾ ") : QStringLiteral("▸ "),
                              overlaySystemFont(15, QFont::DemiBold), palette.ink2},
                             {QStringLiteral("How it evolved"),
                              overlaySystemFont(13, QFont::DemiBold), palette.ink2}},
                            Qt::AlignLeft);
    });
    header->setAccessibleName(expanded ? QStringLiteral("Hide how it evolved")
                                       : QStringLiteral("Show how it evolved"));
    // The click only reports the wish to toggle; the caller holds the expanded flag. With the
    // header as context object, the connection ends when the header is deleted.
    QObject::connect(header, &QAbstractButton::clicked, header, [this] {
        if (onToggleOrigin)
            onToggleOrigin();
    });
    addRow(depth, header, Qt::AlignLeft);
    if (!expanded)
        return;

    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("originSection"));
    auto* rows = new QVBoxLayout(section);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    const QFont serif = overlaySerifFont(15, QFont::Normal);
    if (!origin.core.isEmpty())
        rows->addWidget(
            twoColumnRow(QStringLiteral("Core"),
                         makePlainLabel(origin.core, serif, _colours, &OverlayPalette::ink, true)));
    int number = 0;
    for (const OverlayEvolutionStep& step : origin.evolution) {
        ++number;
        auto* content = new QLabel;
        content->setTextFormat(Qt::RichText);
        // The number and step are copied into the callback, so it keeps no reference to the loop's
        // variables or to the state being rendered.
        _colours.paint(content, [number, step](QLabel& target, const OverlayPalette& palette) {
            target.setText(evolutionStepHtml(number, step, palette));
        });
        content->setWordWrap(true);
        content->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Setting a policy replaces the whole old one, including the height-for-width flag that
        // word wrap had switched on. It is set again here so that wrapped lines count when the
        // section is measured.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        content->setSizePolicy(policy);
        // The first step alone carries the heading; the later ones pass an empty one, which still
        // holds the column open.
        rows->addWidget(
            twoColumnRow(number == 1 ? QStringLiteral("Evolution") : QString(), content));
    }

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("originScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    // The selectors cover the area, its viewport and the section inside, so the slot's own
    // background shows through all three.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    scroll->setWidget(section);
    // A slot that has no width yet is measured as if it were 404 wide.
    const int width = std::max(1, _depth->width() > 0 ? _depth->width() : 404);
    // The text wraps, so the height depends on the width. A section measuring 180 gets a scroll
    // area of 180 and needs no scrolling; one measuring 500 is held at 240 and scrolls.
    const int sectionHeight = rows->totalHeightForWidth(width);
    scroll->setFixedHeight(std::min(kOriginMaxHeight, sectionHeight));
    addRow(depth, scroll);
    _originScroll = scroll;
}

ContextPreviewView::ContextPreviewView(QWidget* line, OverlayColours& colours)
    : _line(line)
    , _colours(colours) {}

// The line is emptied even when it is to be hidden, so no old answer is left in it; the slot's
// state matters only when it is visible.
void ContextPreviewView::render(const ContextPreviewSlot& slot, bool visible) {
    if (!_line)
        return;
    clearLayout(_line->layout());
    _line->setVisible(visible);
    if (!visible)
        return;
    QBoxLayout* line = boxOf(_line);
    using namespace context_preview;
    if (std::holds_alternative<Idle>(slot)) {
        auto* button = new OverlayChromeButton;
        button->setObjectName(QStringLiteral("explainHere"));
        button->setPadding(10, 5);
        _colours.paint(button, [](OverlayChromeButton& target, const OverlayPalette& palette) {
            target.setBorder(1, palette.saveEdge);
            target.setTitleRuns({{QStringLiteral("✦ Explain here"),
                                  overlaySystemFont(11, QFont::DemiBold), palette.ink2}});
        });
        button->setToolTip(QStringLiteral(
            "Explain this word as used in the sentence — its sense chosen from WordNet"));
        button->setAccessibleName(QStringLiteral(
            "Explain this word in the captured sentence, its sense chosen from WordNet"));
        // The offer and the retry after a failure call the same callback, so the caller starts
        // both the same way.
        QObject::connect(button, &QAbstractButton::clicked, button, [this] {
            if (onExplain)
                onExplain();
        });
        addRow(line, button, Qt::AlignLeft);
    } else if (std::holds_alternative<Loading>(slot)) {
        addRow(line, makeLoadingRow(QStringLiteral("Explaining in this sentence…"), _colours));
    } else if (std::holds_alternative<Failed>(slot)) {
        addRow(line, makeNoticeRow(
                         QStringLiteral(
                             "Couldn’t explain this word in the sentence — you can still save it."),
                         _colours, [this] {
                             if (onExplain)
                                 onExplain();
                         }));
    } else {
        // Ready is the last case here too, so a new state needs a branch above it.
        const auto& ready = std::get<Ready>(slot);
        QWidget* block = makeRow(QBoxLayout::TopToBottom, 2);
        block->setObjectName(QStringLiteral("previewAnswer"));
        const QFont heading = overlaySystemFont(12, QFont::Medium);
        const QFont serif = overlaySerifFont(15, QFont::Normal);
        boxOf(block)->addWidget(makePlainLabel(QStringLiteral("In this sentence"), heading,
                                               _colours, &OverlayPalette::ink3));
        boxOf(block)->addWidget(
            makePlainLabel(ready.sentence, serif, _colours, &OverlayPalette::ink, true));
        // Each heading sits 2 pixels above its text; this extra space sets the two pairs apart.
        boxOf(block)->addSpacing(8);
        boxOf(block)->addWidget(makePlainLabel(QStringLiteral("What it means here"), heading,
                                               _colours, &OverlayPalette::ink3));
        boxOf(block)->addWidget(
            makePlainLabel(ready.word, serif, _colours, &OverlayPalette::ink, true));
        addRow(line, block);
    }
}

} // namespace tarvelo::host
