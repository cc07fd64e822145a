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

QWidget* makeSlot(int after) {
    auto* slot = new QWidget;
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, after);
    layout->setSpacing(8);
    return slot;
}

QWidget* makeSeparator(const OverlayPalette& palette, int after) {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(palette.divider)));
    return spaced(line, after);
}

QWidget* makeEyebrowRow(const QString& text, const QString& secondary, const QColor& color) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    layout->addWidget(makePlainLabel(text, overlaySystemFont(12, QFont::Medium), color), 0,
                      Qt::AlignBaseline);
    if (!secondary.isEmpty())
        layout->addWidget(makePlainLabel(secondary, overlaySystemFont(11, QFont::Normal), color), 0,
                          Qt::AlignBaseline);
    layout->addStretch();
    return row;
}

} // namespace

QString cssColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(rgb.red())
        .arg(rgb.green())
        .arg(rgb.blue())
        .arg(rgb.alphaF(), 0, 'f', 3);
}

void styleFieldBox(QFrame* box, const QColor& fill, const QColor& border, double width) {
    box->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; border-radius: 8px; }")
            .arg(box->objectName(), cssColor(fill))
            .arg(width)
            .arg(cssColor(border)));
}

CaptureCard::CaptureCard(const OverlayCardContent& content, const OverlayPalette& palette)
    : _palette(palette) {
    setFixedWidth(int(kOverlayWidth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 22);
    column->setSpacing(0);

    eyebrowRow =
        makeEyebrowRow(QStringLiteral("Word or phrase"), QStringLiteral("required"), palette.alert);
    eyebrowRow->hide();
    column->addWidget(eyebrowRow);
    column->addWidget(spaced(makeUnitRow(content), 12));
    if (content.alreadySaved) {
        alreadySavedLine = makePlainLabel(
            QStringLiteral("✓ Already in your Word Book · saving adds this sentence"),
            overlaySystemFont(12, QFont::Normal), palette.ink3);
        column->addWidget(spaced(alreadySavedLine, 12));
    }
    topSlot = makeSlot(12);
    column->addWidget(topSlot);
    topDivider = makeSeparator(palette, 12);
    column->addWidget(topDivider);
    column->addWidget(spaced(makeSentenceSection(content), 12));
    column->addWidget(makeSeparator(palette, 12));
    depthSlot = makeSlot(12);
    column->addWidget(depthSlot);
    depthDivider = makeSeparator(palette, 12);
    column->addWidget(depthDivider);
    column->addWidget(makeBottomRow());

    _explanation =
        std::make_unique<ExplanationSlotView>(topSlot, topDivider, depthSlot, depthDivider);
    _preview = std::make_unique<ContextPreviewView>(contextPreviewLine);

    pill = new PillButton(this);
    pill->setObjectName(QStringLiteral("setAsWord"));
    pill->setText(QStringLiteral("set as word"));
    pill->configure(palette.accent, overlaySystemFont(11, QFont::DemiBold));
    pill->setAccessibleName(QStringLiteral("Set selection as the word"));
    pill->hide();

    closeButton = new OverlayChromeButton(this);
    closeButton->setObjectName(QStringLiteral("close"));
    closeButton->setPadding(6, 3);
    closeButton->setBorder(0, Qt::transparent);
    closeButton->setTitleRuns(
        {{QStringLiteral("✕"), overlaySystemFont(15, QFont::Medium), palette.ink2}});
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->adjustSize();

    setTargetButton(content.targetLanguage, content.suggestedTarget);
}

QWidget* CaptureCard::makeUnitRow(const OverlayCardContent& content) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    unitBox = new QFrame;
    unitBox->setObjectName(QStringLiteral("unitBox"));
    styleFieldBox(unitBox, _palette.activeBg, _palette.saveEdge, 1);
    auto* boxLayout = new QHBoxLayout(unitBox);
    boxLayout->setContentsMargins(10, 4, 10, 4);
    unitField = new QuietTextField;
    unitField->setObjectName(QStringLiteral("unitField"));
    const QFont unitFont = overlaySerifFont(32, QFont::Medium);
    unitField->setFont(unitFont);
    QPalette colours = unitField->palette();
    colours.setColor(QPalette::Text, _palette.ink);
    unitField->setPalette(colours);
    unitField->setFixedHeight(int(std::ceil(QFontMetricsF(unitFont).lineSpacing())));
    // A long unit shrinks to fit rather than showing only its end.
    unitField->fitTextBetween(32, 16);
    unitField->setText(content.unit);
    unitField->setCenteredPlaceholder(QStringLiteral("Set the word or phrase…"),
                                      overlaySerifFont(19, QFont::Medium), _palette.ink3);
    unitField->setAccessibleName(QStringLiteral("Word or phrase"));
    boxLayout->addWidget(unitField);
    layout->addWidget(unitBox, 1);

    targetButton = new OverlayLanguageButton;
    targetButton->setObjectName(QStringLiteral("targetButton"));
    targetButton->configure(_palette, languageDisplayName(content.targetLanguage),
                            QStringLiteral("Capture language"));
    layout->addWidget(targetButton, 0);
    return row;
}

QWidget* CaptureCard::makeSentenceSection(const OverlayCardContent& content) {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    sentenceBox = new QFrame;
    sentenceBox->setObjectName(QStringLiteral("sentenceBox"));
    styleFieldBox(sentenceBox, _palette.activeBg, _palette.saveEdge, 1);
    auto* boxLayout = new QVBoxLayout(sentenceBox);
    boxLayout->setContentsMargins(8, 6, 8, 6);
    sentenceView = new QuietTextView;
    sentenceView->setObjectName(QStringLiteral("sentenceView"));
    sentenceView->setFont(overlaySerifFont(15, QFont::Normal, true));
    QPalette colours = sentenceView->palette();
    colours.setColor(QPalette::Text, _palette.ink2);
    colours.setColor(QPalette::PlaceholderText, _palette.ink3);
    sentenceView->setPalette(colours);
    sentenceView->setPlainText(content.context);
    reportedSentence = content.context;
    sentenceView->setPlaceholder(QStringLiteral("Add a sentence — optional"));
    sentenceView->setAccessibleName(QStringLiteral("Sentence"));
    sentenceView->setFixedHeight(30);
    boxLayout->addWidget(sentenceView);
    layout->addWidget(sentenceBox);

    contextPreviewLine = new QWidget;
    contextPreviewLine->setObjectName(QStringLiteral("contextPreviewLine"));
    auto* lineLayout = new QVBoxLayout(contextPreviewLine);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(8);
    layout->addWidget(contextPreviewLine);

    notInSentenceLabel = makePlainLabel(QStringLiteral("This word isn’t in the sentence"),
                                        overlaySystemFont(11, QFont::Normal), _palette.ink2);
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
    dictionaryButton->setBorder(1, _palette.saveEdge);
    dictionaryButton->setTitleRuns(
        {{QStringLiteral("Dictionary"), overlaySystemFont(11, QFont::DemiBold), _palette.ink2}});
    dictionaryButton->setAccessibleName(QStringLiteral("Look up in the system dictionary"));
    layout->addWidget(dictionaryButton);

    hintLabel = makePlainLabel(QString(), overlaySystemFont(11, QFont::Medium), _palette.ink2,
                               false, false);
    hintLabel->setObjectName(QStringLiteral("saveHint"));
    hintLabel->hide();
    layout->addWidget(hintLabel);
    layout->addStretch(1);

    saveButton = new OverlaySaveButton;
    saveButton->setObjectName(QStringLiteral("save"));
    saveButton->applyPalette(_palette);
    saveButton->setAccessibleName(QStringLiteral("Save"));
    layout->addWidget(saveButton);
    return row;
}

void CaptureCard::setTargetButton(const QString& tag, const std::optional<QString>& suggestion) {
    if (suggestion) {
        const QString detected = languageDisplayName(*suggestion);
        targetButton->setBorder(1, _palette.accent);
        targetButton->setLanguageTitle(detected + QStringLiteral("?"));
        targetButton->setToolTip(
            plainToolTip(QStringLiteral("Looks like ") + detected +
                         QStringLiteral(" — tap to capture as that language")));
        targetButton->setAccessibleName(QStringLiteral("Capture language ") +
                                        languageDisplayName(tag) + QStringLiteral("; detected ") +
                                        detected + QStringLiteral(" — activate to switch"));
        targetButton->show();
    } else {
        targetButton->setBorder(1, _palette.saveEdge);
        targetButton->setLanguageTitle(languageDisplayName(tag));
        targetButton->setToolTip(QStringLiteral("Capture language"));
        targetButton->setAccessibleName(QStringLiteral("Capture language ") +
                                        languageDisplayName(tag));
        targetButton->hide();
    }
    updateKeyViewLoop();
}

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

void CaptureCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    closeButton->move(width() - 3 - closeButton->width(), 6);
    closeButton->raise();
}

NothingFoundCard::NothingFoundCard(const QString& hintText, const OverlayPalette& palette) {
    setFixedWidth(int(kOverlayWidth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 22);
    column->setSpacing(8);
    title = makePlainLabel(QStringLiteral("Nothing found."), overlaySerifFont(32, QFont::Medium),
                           palette.ink);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    hint = makePlainLabel(hintText, overlaySystemFont(13, QFont::Normal), palette.ink2, true);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addSpacing(8);
    auto* footer = new QWidget;
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(12);
    footerLayout->addWidget(makePlainLabel(QStringLiteral("Tarvelo"),
                                           overlaySystemFont(12, QFont::DemiBold), palette.ink3));
    footerLayout->addWidget(makePlainLabel(QStringLiteral("Esc dismiss"),
                                           overlaySystemFont(11, QFont::Medium), palette.ink2));
    column->addWidget(footer, 0, Qt::AlignHCenter);
}

} // namespace tarvelo::host
