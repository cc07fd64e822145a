/*
 * Lays a sentence out in a text document as up to three runs: before the mark, the mark and after
 * it. The constructor fills the document once; resizing only changes its wrap width, and painting
 * draws it as it stands. Height questions are answered on a copy.
 */
#include "tarvelo/src/review/marked_sentence.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QtMath>
#include <memory>

namespace tarvelo::review {

std::optional<std::pair<int, int>> markedSpan(const QString& text, std::optional<qint64> start,
                                              std::optional<qint64> end) {
    // For a text of length 5, start 3 and end 5 give (3, 5), while end 6 or start 5 gives none.
    if (!start || !end || *start < 0 || *start >= *end || *end > text.size())
        return std::nullopt;
    return std::pair<int, int>(int(*start), int(*end));
}

MarkedSentence::MarkedSentence(const app_core::design::OnboardingPalette& palette,
                               const QString& text, std::optional<std::pair<int, int>> span,
                               Look look, QWidget* parent)
    : QWidget(parent)
    , _span(span) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and wrapped lines could be cut
    // off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    _document.setDocumentMargin(0);
    const app_core::design::TextStyle style =
        palette.body(look.size, palette.ink, look.italic, look.lineHeight);
    QTextCharFormat plain;
    plain.setFont(style.font);
    plain.setForeground(style.color);
    QTextCharFormat marked = plain;
    marked.setFontWeight(QFont::DemiBold);
    marked.setFontUnderline(true);
    marked.setBackground(palette.highlight);
    marked.setForeground(palette.highlightInk);
    QTextBlockFormat block;
    block.setAlignment(look.alignment);
    // At size 21 and line height 1.6 each line is 33.6 high, whatever the weight of its text.
    block.setLineHeight(look.size * look.lineHeight, QTextBlockFormat::FixedHeight);

    // insertText never reads markup.
    QTextCursor cursor(&_document);
    cursor.setBlockFormat(block);
    if (_span) {
        cursor.insertText(text.left(_span->first), plain);
        cursor.insertText(text.mid(_span->first, _span->second - _span->first), marked);
        cursor.insertText(text.mid(_span->second), plain);
    } else {
        cursor.insertText(text, plain);
    }
    setAccessibleName(text);
}

QString MarkedSentence::markedText() const {
    if (!_span)
        return {};
    return text().mid(_span->first, _span->second - _span->first);
}

int MarkedSentence::heightForWidth(int width) const {
    // Wrapping a clone lets a layout try several widths without disturbing the document that
    // paintEvent() draws.
    std::unique_ptr<QTextDocument> probe(_document.clone());
    probe->setTextWidth(width);
    // Rounded up so that a fraction of the last line is not lost.
    return qCeil(probe->size().height());
}

QSize MarkedSentence::sizeHint() const {
    constexpr int kPreferredWidth = 480;
    return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

void MarkedSentence::resizeEvent(QResizeEvent*) {
    _document.setTextWidth(width());
}

void MarkedSentence::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    _document.drawContents(&painter);
}

} // namespace tarvelo::review
