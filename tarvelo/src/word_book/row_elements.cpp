/*
 * Supplies the small pieces word rows are made of: meter marks, the saved sentence, chips and
 * tags, and a dashed outline. Marks, chips and tags take their colours from the palette they are
 * handed, so a palette change needs a call to the matching restyle function, while
 * HighlightedSentence follows the live palette itself. Inside that widget, fit cuts the text to
 * the line limit for a given width; heightForWidth, shownText and paintEvent all go through it, so
 * that measuring and drawing work from the same cut.
 */
#include "tarvelo/src/word_book/row_elements.h"

#include "tarvelo_app_core/src/design/vesk_mark.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tarvelo::word_book {

using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

namespace {

const QString kEllipsis = QStringLiteral("…");

QColor meterColor(const OnboardingPalette& palette, std::optional<MeterLevel> level) {
    return meterLook(level).accent ? palette.accent : palette.ink3;
}

} // namespace

app_core::design::ObVeskMark* meterVesk(const OnboardingPalette& palette,
                                        std::optional<MeterLevel> level, qreal size,
                                        QWidget* parent) {
    return new app_core::design::ObVeskMark(meterColor(palette, level), size,
                                            meterLook(level).ringOpacities, parent);
}

void restyleMeterVesk(app_core::design::ObVeskMark* mark, const OnboardingPalette& palette,
                      std::optional<MeterLevel> level) {
    mark->setLook(meterColor(palette, level), meterLook(level).ringOpacities);
}

HighlightedSentence::HighlightedSentence(const LivePalette& palette, Look look, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _look(look) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

// Keeps the span as a half-open range when it fits: in a text of 10 characters 3 to 10 is kept,
// while 4 to 4, 7 to 3 and 3 to 11 give no highlight. The check against the size comes before the
// narrowing to int. An unchanged sentence returns early, without a new layout pass.
void HighlightedSentence::setSentence(const QString& text, std::optional<qint64> start,
                                      std::optional<qint64> end) {
    std::optional<std::pair<int, int>> highlight;
    if (start && end && *start >= 0 && *start < *end && *end <= text.size())
        highlight = std::pair(int(*start), int(*end));
    if (text == _text && highlight == _highlight)
        return;
    _text = text;
    _highlight = highlight;
    setAccessibleName(text);
    // The height depends on the text, so the layout has to ask again; a repaint alone would keep
    // the old height.
    updateGeometry();
    update();
}

void HighlightedSentence::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    update();
}

QFont HighlightedSentence::baseFont() const {
    return _palette.body(_look.fontSize, std::nullopt, true, _look.lineHeight).font;
}

QList<QTextLayout::FormatRange> HighlightedSentence::formats(int length) const {
    QList<QTextLayout::FormatRange> ranges;
    QTextCharFormat base;
    base.setFont(baseFont());
    base.setForeground(_look.baseColor.value_or(_palette.ink));
    ranges.append({0, length, base});
    // The clamp may cut into the word: a highlight from 10 to 20 in a shown text of 15 gets 5
    // characters, and one starting at 15 or later gets none.
    if (_highlight && _highlight->first < length) {
        QTextCharFormat word = base;
        word.setFontItalic(false);
        word.setFontWeight(QFont::Medium);
        word.setForeground(_palette.ink);
        word.setBackground(_palette.highlight);
        ranges.append(
            {_highlight->first, qMin(_highlight->second, length) - _highlight->first, word});
    }
    return ranges;
}

// Lays the text out with the same fonts and wrap mode as paintEvent, since other settings could
// break the lines elsewhere and give a wrong height.
int HighlightedSentence::lineCount(const QString& text, qreal width) const {
    QTextLayout layout(text, baseFont());
    layout.setFormats(formats(text.size()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// Text within the limit, or without one, comes back whole; otherwise a binary search finds the
// cut, laying the text out afresh for each try.
HighlightedSentence::Layout HighlightedSentence::fit(qreal width) const {
    const int lines = lineCount(_text, width);
    if (!_look.lineClamp || lines <= *_look.lineClamp)
        return {_text, lines};
    // The longest start of the text that, with the ellipsis, still fits the clamp.
    int low = 0;
    int high = _text.size();
    while (low < high) {
        // Rounds up so that the search ends: with low 3 and high 4 the middle is 4, where rounding
        // down would give 3 and could leave low in place for ever.
        const int middle = (low + high + 1) / 2;
        if (lineCount(_text.left(middle).trimmed() + kEllipsis, width) <= *_look.lineClamp)
            low = middle;
        else
            high = middle - 1;
    }
    QString cut = _text.left(low);
    if (low > 0 && cut.back().isLowSurrogate())
        cut.chop(1);
    const QString shown = cut.trimmed() + kEllipsis;
    return {shown, lineCount(shown, width)};
}

QString HighlightedSentence::shownText() const {
    return fit(qMax(1, width())).text;
}

// At the default look a line is 14 × 1.45 = 20.3 px, so two lines take 40.6 and the widget asks
// for 41. An empty sentence takes no height.
int HighlightedSentence::heightForWidth(int width) const {
    if (_text.isEmpty())
        return 0;
    // Layouts ask at the width they have, which may be more than the sentence may take.
    width = qMin(width, maximumWidth());
    return qCeil(fit(qMax(1, width)).lines * lineStep());
}

// Asks for the text on one line, up to 560 px: an advance of 300.4 gives 303, and one of 900 gives
// 560 with the height of the wrapped lines.
QSize HighlightedSentence::sizeHint() const {
    const qreal natural = QFontMetricsF(baseFont()).horizontalAdvance(_text);
    const int width = qMin(560, qCeil(natural) + 2);
    return {width, heightForWidth(width)};
}

QSize HighlightedSentence::minimumSizeHint() const {
    return {0, 0};
}

void HighlightedSentence::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateGeometry();
}

void HighlightedSentence::paintEvent(QPaintEvent*) {
    const Layout shown = fit(qMax(1, width()));
    QTextLayout layout(shown.text, baseFont());
    layout.setFormats(formats(shown.text.size()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        // Each line sits in a box of the style's line height, its text centred in it.
        line.setPosition(QPointF(0, y + (lineStep() - line.height()) / 2));
        // Steps by the style's line height, not by line.height(), to match heightForWidth.
        y += lineStep();
    }
    layout.endLayout();
    QPainter painter(this);
    painter.setClipRect(rect());
    layout.draw(&painter, QPointF(0, 0));
}

namespace {

// Takes just the font from the light palette; the colours come from the restyle functions, with
// the palette in use.
QFont tagFont(qreal size, qreal letterSpacing) {
    QFont font = OnboardingPalette::light().chrome(size).font;
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QLabel* tagLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // By default Qt guesses whether a text is rich text and could render markup in it.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

QLabel* chip(const OnboardingPalette& palette, const QString& text, QWidget* parent) {
    QLabel* label = tagLabel(text, parent);
    label->setFont(tagFont(11, 0));
    restyleChip(label, palette);
    return label;
}

void restyleChip(QLabel* label, const OnboardingPalette& palette) {
    // HexArgb keeps the tint's alpha, which plain name() drops.
    label->setStyleSheet(
        QStringLiteral(
            "QLabel { background: %1; color: %2; border-radius: 8px; padding: 1px 7px; }")
            .arg(palette.tint.name(QColor::HexArgb), palette.accent.name()));
}

QLabel* phraseTag(const OnboardingPalette& palette, QWidget* parent) {
    QLabel* label = tagLabel(QStringLiteral("phrase"), parent);
    label->setFont(tagFont(10, 0.6));
    restylePhraseTag(label, palette);
    return label;
}

void restylePhraseTag(QLabel* label, const OnboardingPalette& palette) {
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %2; border-radius: "
                                        "5px; padding: 0px 5px; background: transparent; }")
                             .arg(palette.ink3.name(), palette.line.name()));
}

void paintDashedOutline(QPainter& painter, const QRectF& area, const QColor& color, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1);
    // In units of the pen width, which is 1 px: dashes of 5 px, gaps of 4 px.
    pen.setDashPattern({5, 4});
    // Qt's default square cap adds half the pen width at both ends of a dash, which would turn 5
    // on and 4 off into 6 and 3.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

} // namespace tarvelo::word_book
