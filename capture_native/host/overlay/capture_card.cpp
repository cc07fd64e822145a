/*
 * Builds the overlay's two cards: the capture card, with its unit field, sentence, language button
 * and Save, and the one that says nothing was found. The capture card's constructor stacks its
 * sections in one column; the make functions create child widgets and store them in members that
 * later steps use, so the order of calls matters. Colours are given as functions of the palette
 * through the shared OverlayColours, so they can be applied again on a recolour. The setters then
 * change the language button, the underline in the sentence and the field borders.
 */
#include "capture_native/host/overlay/capture_card.h"

#include "capture_native/host/overlay/capture_languages.h"
#include "capture_native/host/overlay/overlay_fonts.h"
#include "capture_native/host/overlay/overlay_geometry.h"
#include "capture_native/host/overlay/overlay_rows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace tarvelo::host {
namespace {

// A view of the card's column with the space that follows it, so a hidden view takes its
// space along.
QWidget* spaced(QWidget* view, int after) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, after);
    layout->setSpacing(0);
    layout->addWidget(view);
    return holder;
}

// An empty column to be filled later. The space below belongs to the slot itself, so hiding the
// slot removes that too, and rows put in it stand 8 apart.
QWidget* makeSlot(int after) {
    auto* slot = new QWidget;
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, after);
    layout->setSpacing(8);
    return slot;
}

QWidget* makeSeparator(OverlayColours& colours, int after) {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    colours.paint(line, [](QFrame& target, const OverlayPalette& palette) {
        target.setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(palette.divider)));
    });
    // The holder is returned rather than the line, so hiding topDivider takes away the line and
    // its 12 pixels of space together.
    return spaced(line, after);
}

QWidget* makeEyebrowRow(const QString& text, const QString& secondary, OverlayColours& colours,
                        PaletteRole ink) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    layout->addWidget(makePlainLabel(text, overlaySystemFont(12, QFont::Medium), colours, ink), 0,
                      Qt::AlignBaseline);
    if (!secondary.isEmpty())
        layout->addWidget(
            makePlainLabel(secondary, overlaySystemFont(11, QFont::Normal), colours, ink), 0,
            Qt::AlignBaseline);
    layout->addStretch();
    return row;
}

// A field's rounded box: corner 8, filled with the activeBg, a border of `width` in `border`.
// Its sheet colours the editor inside in `ink` and the placeholder as well: Qt puts back the
// palette a widget under a style sheet had whenever the sheet changes, as it does here at
// every change of focus.
void paintFieldBox(OverlayColours& colours, QFrame* box, PaletteRole border, double width,
                   PaletteRole ink) {
    // The sheet names the box by its object name, because QLabel and QTextEdit are QFrames as well
    // and a plain QFrame rule would give them the border too. The name therefore has to be set
    // before this call. The roles and width are captured by value, as the function may run again
    // after this one has returned.
    colours.paint(box, [border, width, ink](QFrame& target, const OverlayPalette& palette) {
        // Each arg call fills the lowest markers left: the name and background take %1 and %2, the
        // width %3, and the last three colours %4 to %6. A width of 1 becomes "1px".
        target.setStyleSheet(
            QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; "
                           "border-radius: 8px; } QLineEdit, QTextEdit { color: %5; } "
                           "QLabel { color: %6; }")
                .arg(target.objectName(), cssColor(palette.activeBg))
                .arg(width)
                .arg(cssColor(palette.*border), cssColor(palette.*ink), cssColor(palette.ink3)));
    });
}

} // namespace

CaptureCard::CaptureCard(const OverlayCardContent& content, OverlayColours& colours)
    : _colours(colours) {
    setFixedWidth(int(kOverlayWidth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 22);
    column->setSpacing(0);

    // Starts hidden; its bottom margin is its own, so it leaves no gap above the unit until shown.
    eyebrowRow = makeEyebrowRow(QStringLiteral("Word or phrase"), QStringLiteral("required"),
                                _colours, &OverlayPalette::alert);
    eyebrowRow->hide();
    column->addWidget(eyebrowRow);
    column->addWidget(spaced(makeUnitRow(content), 12));
    if (content.alreadySaved) {
        alreadySavedLine = makePlainLabel(
            QStringLiteral("✓ Already in your Word Book · saving adds this sentence"),
            overlaySystemFont(12, QFont::Normal), _colours, &OverlayPalette::ink3);
        column->addWidget(spaced(alreadySavedLine, 12));
    }
    topSlot = makeSlot(12);
    column->addWidget(topSlot);
    topDivider = makeSeparator(_colours, 12);
    column->addWidget(topDivider);
    column->addWidget(spaced(makeSentenceSection(content), 12));
    column->addWidget(makeSeparator(_colours, 12));
    depthSlot = makeSlot(12);
    column->addWidget(depthSlot);
    depthDivider = makeSeparator(_colours, 12);
    column->addWidget(depthDivider);
    column->addWidget(makeBottomRow());

    // Both views are given widgets made above, so they can only be created once the slots,
    // dividers and contextPreviewLine exist.
    _explanation = std::make_unique<ExplanationSlotView>(topSlot, topDivider, depthSlot,
                                                         depthDivider, _colours);
    _preview = std::make_unique<ContextPreviewView>(contextPreviewLine, _colours);

    // A child of the card but in no layout, so it can float over the column without moving
    // anything; it starts hidden.
    pill = new PillButton(this);
    pill->setObjectName(QStringLiteral("setAsWord"));
    pill->setText(QStringLiteral("set as word"));
    _colours.paint(pill, [](PillButton& target, const OverlayPalette& palette) {
        target.configure(palette.accent, overlaySystemFont(11, QFont::DemiBold));
    });
    pill->setAccessibleName(QStringLiteral("Set selection as the word"));
    pill->hide();

    closeButton = new OverlayChromeButton(this);
    closeButton->setObjectName(QStringLiteral("close"));
    closeButton->setPadding(6, 3);
    closeButton->setBorder(0, Qt::transparent);
    _colours.paint(closeButton, [](OverlayChromeButton& target, const OverlayPalette& palette) {
        target.setTitleRuns(
            {{QStringLiteral("✕"), overlaySystemFont(15, QFont::Medium), palette.ink2}});
    });
    closeButton->setAccessibleName(QStringLiteral("Close"));
    // No layout sizes this button, and resizeEvent needs its width to place it from the right
    // edge.
    closeButton->adjustSize();

    // Comes last because it rebuilds the tab order, which needs sentenceView and saveButton as
    // well as the target button, and because showing the button before it had a parent would open
    // it as a window of its own.
    setTargetButton(content.targetLanguage, content.suggestedTarget);
}

// Makes the box with the unit field and, beside it, the language button, and stores all three in
// members. The box has the stretch, so it takes over the button's width while that is hidden.
QWidget* CaptureCard::makeUnitRow(const OverlayCardContent& content) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    unitBox = new QFrame;
    unitBox->setObjectName(QStringLiteral("unitBox"));
    auto* boxLayout = new QHBoxLayout(unitBox);
    boxLayout->setContentsMargins(10, 4, 10, 4);
    unitField = new QuietTextField;
    unitField->setObjectName(QStringLiteral("unitField"));
    const QFont unitFont = overlaySerifFont(32, QFont::Medium);
    unitField->setFont(unitFont);
    // The height comes from the largest size, 32, so the row keeps its height while the text
    // shrinks towards 16; rounding up avoids clipping a fraction of a pixel.
    unitField->setFixedHeight(int(std::ceil(QFontMetricsF(unitFont).lineSpacing())));
    // A long unit shrinks to fit rather than showing only its end.
    unitField->fitTextBetween(32, 16);
    unitField->setText(content.unit);
    unitField->setCenteredPlaceholder(QStringLiteral("Set the word or phrase…"),
                                      overlaySerifFont(19, QFont::Medium));
    unitField->setAccessibleName(QStringLiteral("Word or phrase"));
    boxLayout->addWidget(unitField);
    paintUnitBox(&OverlayPalette::saveEdge, 1);
    layout->addWidget(unitBox, 1);

    targetButton = new OverlayLanguageButton;
    targetButton->setObjectName(QStringLiteral("targetButton"));
    layout->addWidget(targetButton, 0);
    return row;
}

// Makes the sentence box, the line for the preview and the note for a unit the sentence lacks. The
// preview line is left empty here; the constructor hands it to ContextPreviewView.
QWidget* CaptureCard::makeSentenceSection(const OverlayCardContent& content) {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    sentenceBox = new QFrame;
    sentenceBox->setObjectName(QStringLiteral("sentenceBox"));
    auto* boxLayout = new QVBoxLayout(sentenceBox);
    boxLayout->setContentsMargins(8, 6, 8, 6);
    sentenceView = new QuietTextView;
    sentenceView->setObjectName(QStringLiteral("sentenceView"));
    sentenceView->setFont(overlaySerifFont(15, QFont::Normal, true));
    sentenceView->setPlainText(content.context);
    // Starts equal to the text just given to the view, so the two agree before an edit.
    reportedSentence = content.context;
    sentenceView->setPlaceholder(QStringLiteral("Add a sentence — optional"));
    sentenceView->setAccessibleName(QStringLiteral("Sentence"));
    sentenceView->setFixedHeight(30);
    boxLayout->addWidget(sentenceView);
    paintSentenceBox(1);
    layout->addWidget(sentenceBox);

    contextPreviewLine = new QWidget;
    contextPreviewLine->setObjectName(QStringLiteral("contextPreviewLine"));
    auto* lineLayout = new QVBoxLayout(contextPreviewLine);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(8);
    layout->addWidget(contextPreviewLine);

    notInSentenceLabel =
        makePlainLabel(QStringLiteral("This word isn’t in the sentence"),
                       overlaySystemFont(11, QFont::Normal), _colours, &OverlayPalette::ink2);
    // Says more than the visible text: a screen reader also hears that the save goes ahead without
    // a highlight.
    notInSentenceLabel->setAccessibleName(
        QStringLiteral("The word or phrase does not appear in the sentence; it will be saved "
                       "without a highlight"));
    notInSentenceLabel->hide();
    layout->addWidget(notInSentenceLabel);
    return section;
}

QWidget* CaptureCard::makeBottomRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    dictionaryButton = new OverlayChromeButton;
    dictionaryButton->setObjectName(QStringLiteral("dictionary"));
    _colours.paint(dictionaryButton, [](OverlayChromeButton& target,
                                        const OverlayPalette& palette) {
        target.setBorder(1, palette.saveEdge);
        target.setTitleRuns(
            {{QStringLiteral("Dictionary"), overlaySystemFont(11, QFont::DemiBold), palette.ink2}});
    });
    dictionaryButton->setAccessibleName(QStringLiteral("Look up in the system dictionary"));
    layout->addWidget(dictionaryButton);

    hintLabel = makePlainLabel(QString(), overlaySystemFont(11, QFont::Medium), _colours,
                               &OverlayPalette::ink2, false, false);
    hintLabel->setObjectName(QStringLiteral("saveHint"));
    hintLabel->hide();
    layout->addWidget(hintLabel);
    // The stretch keeps Save at the right edge whether or not the hint is shown.
    layout->addStretch(1);

    saveButton = new OverlaySaveButton;
    saveButton->setObjectName(QStringLiteral("save"));
    _colours.paint(saveButton, [](OverlaySaveButton& target, const OverlayPalette& palette) {
        target.applyPalette(palette);
    });
    saveButton->setAccessibleName(QStringLiteral("Save"));
    layout->addWidget(saveButton);
    return row;
}

// Shows the language button as an offer to switch when there is a suggestion, and hides it when
// there is none. With a suggestion the title names the detected language and a question mark,
// while the accessible name also gives the current one from tag.
void CaptureCard::setTargetButton(const QString& tag, const std::optional<QString>& suggestion) {
    const PaletteRole border = suggestion ? &OverlayPalette::accent : &OverlayPalette::saveEdge;
    _colours.paint(targetButton,
                   [border](OverlayLanguageButton& target, const OverlayPalette& palette) {
                       target.applyPalette(palette);
                       target.setBorder(1, palette.*border);
                   });
    if (suggestion) {
        const QString detected = languageDisplayName(*suggestion);
        targetButton->setLanguageTitle(detected + QStringLiteral("?"));
        targetButton->setToolTip(
            plainToolTip(QStringLiteral("Looks like ") + detected +
                         QStringLiteral(" — tap to capture as that language")));
        targetButton->setAccessibleName(QStringLiteral("Capture language ") +
                                        languageDisplayName(tag) + QStringLiteral("; detected ") +
                                        detected + QStringLiteral(" — activate to switch"));
        targetButton->show();
    } else {
        targetButton->setLanguageTitle(languageDisplayName(tag));
        targetButton->setToolTip(QStringLiteral("Capture language"));
        targetButton->setAccessibleName(QStringLiteral("Capture language ") +
                                        languageDisplayName(tag));
        targetButton->hide();
    }
    // Has to follow show or hide, since the tab order depends on whether the button is visible.
    updateKeyViewLoop();
}

// Underlines the unit's occurrence in the sentence as an extra selection, which changes how the
// text looks but not the document. With no occurrence the list stays empty, and setting it clears
// an earlier underline.
void CaptureCard::setUnitHighlight(std::optional<TextRange> occurrence) {
    QList<QTextEdit::ExtraSelection> marks;
    if (occurrence) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(sentenceView->document());
        mark.cursor.setPosition(int(occurrence->location));
        // The first call sets the anchor and this one moves only the position: 4 and then 7 in
        // "The cat sat." selects "cat".
        mark.cursor.setPosition(int(occurrence->end()), QTextCursor::KeepAnchor);
        mark.format.setFontUnderline(true);
        marks << mark;
    }
    // The mark's cursor follows edits, so a later recolour underlines the same words.
    _colours.paint(sentenceView,
                   [marks](QuietTextView& target, const OverlayPalette& palette) mutable {
                       for (QTextEdit::ExtraSelection& mark : marks) {
                           mark.format.setUnderlineColor(palette.rule);
                           mark.format.setForeground(palette.ink);
                       }
                       target.setExtraSelections(marks);
                   });
}

void CaptureCard::paintUnitBox(PaletteRole border, double width) {
    paintFieldBox(_colours, unitBox, border, width, &OverlayPalette::ink);
}

void CaptureCard::paintSentenceBox(double width) {
    paintFieldBox(_colours, sentenceBox, &OverlayPalette::saveEdge, width, &OverlayPalette::ink2);
}

// Links the fields in the order unit, sentence, language button, Save, leaving out the button
// while it is hidden. Visibility is asked relative to the card, because isVisible would be false
// until the card itself is shown, and the constructor already calls this.
void CaptureCard::updateKeyViewLoop() {
    // Only these take Tab focus, so Qt's chain wraps from Save back to the unit.
    if (targetButton->isVisibleTo(this)) {
        setTabOrder(unitField, sentenceView);
        setTabOrder(sentenceView, targetButton);
        setTabOrder(targetButton, saveButton);
    } else {
        setTabOrder(unitField, sentenceView);
        setTabOrder(sentenceView, saveButton);
    }
    targetButton->setFocusPolicy(targetButton->isVisibleTo(this) ? Qt::TabFocus : Qt::NoFocus);
}

// Places the close button 3 from the right edge and 6 from the top, then raises it above its
// siblings. The constructor fixes the width before the button exists, but Qt holds back the resize
// event of a hidden widget until it is shown.
void CaptureCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    closeButton->move(width() - 3 - closeButton->width(), 6);
    closeButton->raise();
}

NothingFoundCard::NothingFoundCard(const QString& hintText, OverlayColours& colours) {
    setFixedWidth(int(kOverlayWidth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 22);
    column->setSpacing(8);
    title = makePlainLabel(QStringLiteral("Nothing found."), overlaySerifFont(32, QFont::Medium),
                           colours, &OverlayPalette::ink);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    hint = makePlainLabel(hintText, overlaySystemFont(13, QFont::Normal), colours,
                          &OverlayPalette::ink2, true);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addSpacing(8);
    auto* footer = new QWidget;
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(12);
    footerLayout->addWidget(makePlainLabel(QStringLiteral("Tarvelo"),
                                           overlaySystemFont(12, QFont::DemiBold), colours,
                                           &OverlayPalette::ink3));
    footerLayout->addWidget(makePlainLabel(QStringLiteral("Esc dismiss"),
                                           overlaySystemFont(11, QFont::Medium), colours,
                                           &OverlayPalette::ink2));
    // With an alignment the footer keeps its own width and is centred; without one it would fill
    // the column and its labels would spread.
    column->addWidget(footer, 0, Qt::AlignHCenter);
}

} // namespace tarvelo::host
