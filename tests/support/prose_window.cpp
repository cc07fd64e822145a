#include "tests/support/prose_window.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>

namespace tarvelo::testing {
namespace {

constexpr int margin = 40;
constexpr int gutter = 56;

struct Word {
    QString text; // as drawn, with its punctuation
    QString sentence;
    bool breakBefore = false;
};

std::vector<Word> wordsOf(const QString& paragraph) {
    static const QRegularExpression sentenceEnd(QStringLiteral("(?<=[.?!])( +|(?=\\n))"));
    static const QRegularExpression space(QStringLiteral("(?=\\n)| "));
    std::vector<Word> words;
    for (const QString& sentence : paragraph.split(sentenceEnd, Qt::SkipEmptyParts)) {
        const QString plain =
            QString(sentence).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
        for (const QString& word : sentence.split(space, Qt::SkipEmptyParts)) {
            const bool breakBefore = word.startsWith(QLatin1Char('\n'));
            words.push_back({word.mid(breakBefore ? 1 : 0), plain, breakBefore});
        }
    }
    return words;
}

QString bare(const QString& word) {
    qsizetype start = 0, end = word.size();
    while (start < end && !word[start].isLetterOrNumber())
        ++start;
    while (end > start && !word[end - 1].isLetterOrNumber())
        --end;
    return word.mid(start, end - start);
}

} // namespace

ProsePage prosePage(const QString& family, int pixelSize, bool dark, int columns,
                    QStringList paragraphs) {
    ProsePage page;
    page.family = family;
    page.pixelSize = pixelSize;
    page.dark = dark;
    page.columns = columns;
    page.paragraphs = std::move(paragraphs);
    return page;
}

ProseWindow::ProseWindow(ProsePage page, QPoint position)
    : _page(std::move(page)) {
    _font.setFamily(_page.family);
    _font.setPixelSize(_page.pixelSize);
    setWindowFlag(Qt::FramelessWindowHint);
    setGeometry(QRect(position, _page.size));
    layOut();
}

void ProseWindow::layOut() {
    const QFontMetrics metrics(_font);
    const int lineHeight = int(_page.pixelSize * 1.45 + 0.5);
    const int paragraphGap = int(lineHeight * 0.8 + 0.5);
    const int columnWidth =
        (_page.size.width() - 2 * margin - (_page.columns - 1) * gutter) / _page.columns;
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    int column = 0;
    int top = margin;
    int drawn = 0;
    for (const QString& paragraph : _page.paragraphs) {
        // Lines of word indices.
        const std::vector<Word> words = wordsOf(paragraph);
        std::vector<std::vector<size_t>> lines(1);
        int width = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            const int advance = metrics.horizontalAdvance(words[i].text);
            if (!lines.back().empty() &&
                (words[i].breakBefore || width + space + advance > columnWidth)) {
                lines.emplace_back();
                width = 0;
            }
            width += (lines.back().empty() ? 0 : space) + advance;
            lines.back().push_back(i);
        }
        const int height = int(lines.size()) * lineHeight;
        if (top + height > _page.size.height() - margin) {
            if (++column >= _page.columns)
                break;
            top = margin;
            if (top + height > _page.size.height() - margin)
                break;
        }
        const int left = margin + column * (columnWidth + gutter);
        for (size_t l = 0; l < lines.size(); ++l) {
            const int baseline = top + int(l) * lineHeight + metrics.ascent();
            QString text;
            for (size_t i : lines[l]) {
                if (!text.isEmpty())
                    text.append(QLatin1Char(' '));
                const QString word = bare(words[i].text);
                if (!word.isEmpty()) {
                    // Measured on the line as drawn: word by word, rounding would drift.
                    const QString before = text + words[i].text.left(words[i].text.indexOf(word));
                    const int start = metrics.horizontalAdvance(before);
                    const int end = metrics.horizontalAdvance(before + word);
                    _words.push_back({word, words[i].sentence,
                                      QRect(left + start, baseline - metrics.ascent(), end - start,
                                            metrics.height()),
                                      drawn, column, int(l), int(lines.size())});
                }
                text.append(words[i].text);
            }
            _lines.push_back({QPoint(left, baseline), text});
        }
        top += height + paragraphGap;
        ++drawn;
    }
}

QPoint ProseWindow::centreOnScreen(const PlacedWord& word) const {
    return mapToGlobal(word.rect.center());
}

void ProseWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _page.dark ? QColor(30, 32, 36) : QColor(255, 255, 255));
    const ProsePage::Selection& selection = _page.selection;
    QRegion selected;
    QRect band;
    for (int i = std::max(0, selection.first); i <= selection.last && i < int(_words.size()); ++i) {
        const PlacedWord& word = _words[size_t(i)];
        if (!band.isNull() && (word.rect.top() != band.top() || word.rect.left() < band.left())) {
            selected += band;
            band = QRect();
        }
        band = band.isNull() ? word.rect : band.united(word.rect);
    }
    if (!band.isNull())
        selected += band;
    if (selection.textView && !selected.isEmpty())
        selected = textViewSelection(selected);
    for (const QRect& rect : selected)
        painter.fillRect(rect, selection.color);
    painter.setFont(_font);
    painter.setPen(_page.dark ? QColor(222, 222, 218) : QColor(24, 24, 24));
    for (const DrawnLine& line : _lines)
        painter.drawText(line.origin, line.text);
    if (selection.textColor.isValid() && !selected.isEmpty()) {
        painter.setClipRegion(selected);
        painter.setPen(selection.textColor);
        for (const DrawnLine& line : _lines)
            painter.drawText(line.origin, line.text);
    }
    painted = true;
}

// The word bands widened to whole line pitches and to the column's edges between the first
// word and the last.
QRegion ProseWindow::textViewSelection(const QRegion& words) const {
    const int lineHeight = int(_page.pixelSize * 1.45 + 0.5);
    const int columnWidth =
        (_page.size.width() - 2 * margin - (_page.columns - 1) * gutter) / _page.columns;
    const PlacedWord& first = _words[size_t(std::max(0, _page.selection.first))];
    const PlacedWord& last = _words[size_t(std::min(_page.selection.last, int(_words.size()) - 1))];
    const int lead = (lineHeight - first.rect.height()) / 2;
    QRegion rows;
    for (const QRect& band : words) {
        const int column = (band.left() - margin) / (columnWidth + gutter);
        const int columnLeft = margin + column * (columnWidth + gutter);
        const int left = band.top() == first.rect.top() ? band.left() : columnLeft;
        const int right =
            band.top() == last.rect.top() ? band.right() + 1 : columnLeft + columnWidth;
        rows += QRect(left, band.top() - lead, right - left, lineHeight);
    }
    return rows;
}

} // namespace tarvelo::testing
