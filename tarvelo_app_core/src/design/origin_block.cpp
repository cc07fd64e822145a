/*
 * Lays a word's origin out in a QTextDocument and paints it, under a hairline when there is a
 * section label. rebuild turns the stored origin and palette into text blocks, and runs again on
 * each palette change because the colours are baked into the character formats. The document's
 * width follows the widget's, while documentTop gives the offset that both the height query and
 * the painting have to add.
 */
#include "tarvelo_app_core/src/design/origin_block.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QtMath>
#include <memory>

namespace tarvelo::app_core::design {
namespace {

// In the section layout: the space above the hairline and between it and the content.
constexpr qreal kSectionTop = 14;
constexpr qreal kSectionGap = 12;
constexpr qreal kLineGap = 8;
constexpr qreal kLabelGap = 6;

QTextCharFormat charFormat(const TextStyle& style) {
    QTextCharFormat format;
    format.setFont(style.font);
    format.setForeground(style.color);
    return format;
}

} // namespace

OriginBlock::OriginBlock(const LivePalette& palette, const api::WordOrigin& origin, qreal fontSize,
                         qreal lineHeight, std::optional<QString> sectionLabel, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _origin(origin)
    , _fontSize(fontSize)
    , _lineHeight(lineHeight)
    , _sectionLabel(std::move(sectionLabel)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without the default margin the text starts flush with the widget's edge and its height needs
    // no correction.
    _document.setDocumentMargin(0);
    // The first build has to happen here, since follow() reports only later changes.
    rebuild();
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void OriginBlock::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    rebuild();
    update();
}

void OriginBlock::rebuild() {
    _document.clear();
    const bool section = _sectionLabel.has_value();
    const TextStyle body =
        _palette.body(_fontSize, section ? _palette.ink2 : _palette.ink, false, _lineHeight);
    QTextCharFormat bodyFormat = charFormat(body);
    QTextCharFormat boldFormat = bodyFormat;
    boldFormat.setFontWeight(QFont::Bold);
    const QTextCharFormat prefixFormat =
        charFormat(_palette.chrome(11, _palette.ink3, 1.3, 0.55, QFont::DemiBold));
    const QTextCharFormat numberFormat =
        charFormat(_palette.chrome(11, _palette.ink3, 1.3, 0, QFont::DemiBold));

    QTextBlockFormat lineFormat;
    // A fixed height in pixels, 16 × 1.55 = 24.8 by default, keeps lines evenly spaced although
    // the numbers and prefixes are set smaller than the body text.
    lineFormat.setLineHeight(_fontSize * _lineHeight, QTextBlockFormat::FixedHeight);
    lineFormat.setBottomMargin(kLineGap);

    QTextCursor cursor(&_document);
    bool first = true;
    // insertText never reads markup, so whatever the backend sent stays text.
    auto startLine = [&](const QTextBlockFormat& format) {
        // A cleared document still holds one empty block. The first line takes it over; inserting
        // a block instead would leave a blank line on top.
        if (first)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format);
        first = false;
    };

    if (section) {
        QTextBlockFormat labelFormat;
        labelFormat.setBottomMargin(kLabelGap);
        startLine(labelFormat);
        cursor.insertText(
            _sectionLabel->toUpper(),
            charFormat(_palette.chrome(10, _palette.ink3, 1.3, 0.6, QFont::DemiBold)));
    }
    if (!_origin.core.isEmpty()) {
        startLine(lineFormat);
        // With a section label the heading already introduces the text, so the prefixes are left
        // out.
        if (!section)
            cursor.insertText(QStringLiteral("Core  "), prefixFormat);
        cursor.insertText(_origin.core, bodyFormat);
    }
    int position = 0;
    for (const api::WordEvolutionStep& step : _origin.evolution) {
        ++position;
        startLine(lineFormat);
        // Only the first step carries the prefix; later ones start with their number.
        if (!section && position == 1)
            cursor.insertText(QStringLiteral("Evolution  "), prefixFormat);
        cursor.insertText(QString::number(position) + QStringLiteral("  "), numberFormat);
        // A step with title "Latin" and text "a root" reads "1  Latin. a root". The full stop
        // appears only when both are there, so a title alone ends without one.
        if (!step.title.isEmpty()) {
            cursor.insertText(step.title, boldFormat);
            if (!step.text.isEmpty())
                cursor.insertText(QStringLiteral(". "), boldFormat);
        }
        if (!step.text.isEmpty())
            cursor.insertText(step.text, bodyFormat);
    }
    // Clearing and refilling does not tell the document how wide the widget is now, so the wrap
    // width is set again before anything asks for its height.
    _document.setTextWidth(width());
    setAccessibleName(_document.toPlainText());
    updateGeometry();
}

qreal OriginBlock::documentTop() const {
    // With a section label the text starts at 14 + 1 + 12 = 27, the 1 being the hairline; without
    // one, at the top edge.
    return _sectionLabel ? kSectionTop + 1 + kSectionGap : 0;
}

int OriginBlock::heightForWidth(int width) const {
    // Layout on a copy: this is a const query and the shown document keeps its own width.
    std::unique_ptr<QTextDocument> probe(_document.clone());
    probe->setTextWidth(width);
    // Rounded up so that a fractional height does not cut off the last line.
    return qCeil(documentTop() + probe->size().height());
}

QSize OriginBlock::sizeHint() const {
    constexpr int kPreferredWidth = 420;
    return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

void OriginBlock::resizeEvent(QResizeEvent*) {
    // Keeps the wrapping in step with the width that heightForWidth was asked about.
    _document.setTextWidth(width());
}

void OriginBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_sectionLabel)
        painter.fillRect(QRectF(0, kSectionTop, width(), 1), _palette.line);
    // The document draws from its own origin, so the painter is moved below the hairline first.
    painter.translate(0, documentTop());
    _document.drawContents(&painter);
}

} // namespace tarvelo::app_core::design
