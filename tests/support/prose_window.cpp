/*
 * Sets a page of prose in a window and records where its words lie. The constructor settles fonts
 * and colours and calls layOut() once, which splits paragraphs into words, breaks them into lines,
 * fills columns and writes two lists: _texts, the strings to draw, and _words, the rectangles a
 * test can aim at. paintEvent() only reads those lists, so drawing and recorded positions agree
 * only while both come from the same measurements. The layout follows the page's size, not later
 * resizing of the window.
 */
#include "tests/support/prose_window.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tarvelo::testing {
namespace {

// A heading's size, and the blank below it, in multiples of the text's pixel size.
constexpr double headingScale = 1.3;
constexpr double headingGap = 0.4;
// The tool bar's words and its band.
constexpr int toolbarPixelSize = 13;
// In multiples of toolbarPixelSize, as is the spacing: the band is 13 * 2.4 = 31.2, rounded to 31
// pixels, and 20.8 pixels part the words.
constexpr double toolbarBand = 2.4;
constexpr double toolbarSpacing = 1.6;

// The unit of line breaking. The sentence is repeated in each of its words, so a placed word can
// be given its context without a search.
struct Word {
    QString text; // as drawn, with its punctuation
    QString sentence;
    bool breakBefore = false;
};

std::vector<Word> wordsOf(const QString& paragraph) {
    // A sentence ends at spaces after its closing mark, or just before a line feed. That second
    // match has no width, so the feed stays at the head of the next sentence, where breakBefore
    // finds it. Chinese sentences end at the U+200B after their mark.
    static const QRegularExpression sentenceEnd(QStringLiteral(
        "(?<=[.?!]|[.?!][\u201d\u2019\"')])( +|(?=\\n))|(?<=[\u3002\uFF01\uFF1F])\u200B"));
    static const QRegularExpression space(QStringLiteral("(?=\\n)| |\u200B"));
    std::vector<Word> words;
    for (const QString& sentence : paragraph.split(sentenceEnd, Qt::SkipEmptyParts)) {
        // The sentence in one line: feeds become spaces and the zero-width marks between words
        // vanish.
        const QString plain = QString(sentence)
                                  .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                  .remove(QChar(0x200B))
                                  .trimmed();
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

// The words are indices into the paragraph's word list.
struct Line {
    std::vector<size_t> words;
    int width = 0;        // natural, one space between words
    bool stretch = false; // justified: not the paragraph's last line nor one before a break
};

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

// Fonts come before layOut(), which measures with them. _texts keeps pointers to these font
// members, which hold because a QWidget can't be copied. A 15-pixel text gets a heading of 19.5,
// rounded to 20.
ProseWindow::ProseWindow(ProsePage page, QPoint position)
    : _page(std::move(page)) {
    _font.setFamily(_page.family);
    _font.setPixelSize(_page.pixelSize);
    _headingFont = _font;
    _headingFont.setBold(true);
    _headingFont.setPixelSize(int(std::lround(_page.pixelSize * headingScale)));
    _toolbarFont.setFamily(QStringLiteral("DejaVu Sans"));
    _toolbarFont.setPixelSize(toolbarPixelSize);
    if (!_page.background.isValid())
        _page.background = _page.dark ? QColor(30, 32, 36) : QColor(255, 255, 255);
    if (!_page.foreground.isValid())
        _page.foreground = _page.dark ? QColor(222, 222, 218) : QColor(24, 24, 24);
    setWindowFlag(Qt::FramelessWindowHint);
    setGeometry(QRect(position, _page.size));
    layOut();
}

// Returns the height the text must stay below. Without items it is 0, and paintEvent() draws no
// band. The items go to _texts alone, so words() never lists them.
int ProseWindow::layOutToolbar() {
    if (_page.toolbar.isEmpty())
        return 0;
    const QFontMetricsF metrics(_toolbarFont);
    _toolbarHeight = int(std::lround(toolbarPixelSize * toolbarBand));
    const double baseline = (_toolbarHeight - metrics.height()) / 2 + metrics.ascent();
    double x = std::min(_page.margin, 16);
    for (const QString& item : _page.toolbar) {
        _texts.push_back({QPointF(x, baseline), item, &_toolbarFont});
        x += metrics.horizontalAdvance(item) + toolbarSpacing * toolbarPixelSize;
    }
    return _toolbarHeight;
}

void ProseWindow::layOut() {
    // Whole pixels, as a browser lays out lines; justified lines place their words in between.
    const QFontMetrics metrics(_font);
    const QFontMetricsF exact(_font);
    const QFontMetrics headingMetrics(_headingFont);
    const int px = _page.pixelSize;
    const int lineHeight = int(std::lround(px * _page.lineSpacing));
    // The leading below the line's glyphs; lines closer than the glyphs are high overlap alike
    // above and below.
    const int baselineInLine = metrics.ascent() - std::max(0, metrics.height() - lineHeight) / 2;
    const int paragraphGap = int(std::lround(lineHeight * _page.paragraphSpacing));
    // Two columns on the default page: (1280 - 80 - 56) / 2 = 572 pixels each.
    const int columnWidth =
        (_page.size.width() - 2 * _page.margin - (_page.columns - 1) * _page.gutter) /
        _page.columns;
    // One U+200B anywhere makes the whole page unspaced, and the space then measures 0.
    const bool spaced = !std::any_of(_page.paragraphs.begin(), _page.paragraphs.end(),
                                     [](const QString& p) { return p.contains(QChar(0x200B)); });
    const QString wordSpace = spaced ? QStringLiteral(" ") : QString();
    const int space = metrics.horizontalAdvance(wordSpace);
    const int textTop = layOutToolbar() + _page.margin;
    const int textBottom = _page.size.height() - _page.margin;
    int column = 0;
    int top = textTop;
    int drawn = 0;
    for (int p = 0; p < _page.paragraphs.size(); ++p) {
        const auto heading =
            std::find_if(_page.headings.begin(), _page.headings.end(),
                         [p](const ProsePage::Heading& h) { return h.before == p; });
        const bool headed = heading != _page.headings.end();
        const int indent = drawn == 0 || headed ? 0 : int(std::lround(_page.firstLineIndent * px));
        const std::vector<Word> words = wordsOf(_page.paragraphs[p]);
        // One line exists from the start, so an empty paragraph still takes a line's height.
        std::vector<Line> lines(1);
        for (size_t i = 0; i < words.size(); ++i) {
            const int advance = metrics.horizontalAdvance(words[i].text);
            const int room = columnWidth - (lines.size() == 1 ? indent : 0);
            Line& line = lines.back();
            // A word wider than the column stays on an empty line, so no blank line is left before
            // it.
            if (!line.words.empty() &&
                (words[i].breakBefore || line.width + space + advance > room)) {
                // Set only when a line is closed by wrapping, so the last line keeps its natural
                // width.
                line.stretch = _page.justified && !words[i].breakBefore;
                lines.emplace_back();
            }
            // Taken anew because emplace_back() may move the lines and leave the earlier reference
            // dangling.
            Line& current = lines.back();
            current.width += (current.words.empty() ? 0 : space) + advance;
            current.words.push_back(i);
        }
        const int headingHeight =
            headed ? headingMetrics.height() + int(std::lround(headingGap * px)) : 0;
        const int height = headingHeight + int(lines.size()) * lineHeight;
        if (top + height > textBottom) {
            // The first paragraph without room ends the page, even if a later, shorter one would
            // fit. The drawn paragraphs are thus an unbroken run from the first, and `drawn`
            // equals the paragraph's index.
            if (++column >= _page.columns)
                break;
            top = textTop;
            if (top + height > textBottom)
                break;
        }
        const int left = _page.margin + column * (columnWidth + _page.gutter);
        if (headed) {
            _texts.push_back(
                {QPointF(left, top + headingMetrics.ascent()), heading->text, &_headingFont});
            top += headingHeight;
        }
        for (size_t l = 0; l < lines.size(); ++l) {
            const Line& line = lines[l];
            const int baseline = top + int(l) * lineHeight + baselineInLine;
            const int start = left + (l == 0 ? indent : 0);
            const int room = columnWidth - (l == 0 ? indent : 0);
            const auto place = [&](size_t i, double wordLeft, const QString& before) {
                const QString word = bare(words[i].text);
                if (word.isEmpty())
                    return;
                // The punctuation before the word. It counts in the measured offset but stays
                // outside the rectangle.
                const QString lead = words[i].text.left(words[i].text.indexOf(word));
                // Measured on the line as drawn: word by word, rounding would drift.
                const auto advance = [&](const QString& text) {
                    return line.stretch ? exact.horizontalAdvance(text)
                                        : double(metrics.horizontalAdvance(text));
                };
                // Dashes between words ("corner—sometimes") part them.
                static const QRegularExpression parts(QStringLiteral("[^\u2013\u2014]+"));
                for (const QRegularExpressionMatch& part : parts.globalMatch(word)) {
                    const QString head = before + lead + word.left(part.capturedStart());
                    const int from = int(std::lround(wordLeft + advance(head)));
                    const int to = int(std::lround(wordLeft + advance(head + part.captured())));
                    _words.push_back(
                        {part.captured(), words[i].sentence,
                         QRect(from, baseline - metrics.ascent(), to - from, metrics.height()),
                         drawn, column, int(l), int(lines.size())});
                }
            };
            // One string for the whole line. A lone word has no gap to widen, and the division
            // below would be by zero.
            if (!line.stretch || line.words.size() < 2) {
                QString text;
                for (size_t i : line.words) {
                    if (!text.isEmpty())
                        text.append(wordSpace);
                    // Placed before it is appended, so `text` holds just what stands to its left.
                    place(i, start, text);
                    text.append(words[i].text);
                }
                _texts.push_back({QPointF(start, baseline), text, &_font});
                continue;
            }
            // The natural width already includes single spaces, so only the rest is shared out:
            // nine words 540 wide in 572 pixels get 32 / 8 = 4 extra per gap.
            const double gap = space + double(room - line.width) / double(line.words.size() - 1);
            double x = start;
            for (size_t i : line.words) {
                place(i, x, QString());
                _texts.push_back({QPointF(x, baseline), words[i].text, &_font});
                x += exact.horizontalAdvance(words[i].text) + gap;
            }
        }
        top += int(lines.size()) * lineHeight + paragraphGap;
        ++drawn;
    }
}

QPoint ProseWindow::centreOnScreen(const PlacedWord& word) const {
    return mapToGlobal(word.rect.center());
}

void ProseWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _page.background);
    if (_toolbarHeight > 0) {
        const QColor bar = _page.background.lightness() < 128 ? _page.background.lighter(130)
                                                              : _page.background.darker(106);
        painter.fillRect(QRect(0, 0, width(), _toolbarHeight), bar);
    }
    const ProsePage::Selection& selection = _page.selection;
    QRegion selected;
    QRect band;
    // Clamped at both ends. The default selection, 0 to -1, runs no turn.
    for (int i = std::max(0, selection.first); i <= selection.last && i < int(_words.size()); ++i) {
        const PlacedWord& word = _words[size_t(i)];
        if (!band.isNull() && (word.rect.top() != band.top() || word.rect.left() < band.left())) {
            selected += band;
            band = QRect();
        }
        // Uniting the rectangles also covers the blanks between the words.
        band = band.isNull() ? word.rect : band.united(word.rect);
    }
    if (!band.isNull())
        selected += band;
    if (selection.textView && !selected.isEmpty())
        selected = textViewSelection(selected);
    for (const QRect& rect : selected)
        painter.fillRect(rect, selection.color);
    painter.setPen(_page.foreground);
    for (const DrawnText& text : _texts) {
        painter.setFont(*text.font);
        painter.drawText(text.origin, text.text);
    }
    if (selection.textColor.isValid() && !selected.isEmpty()) {
        // The text is drawn again at the same places, clipped to the selection, so a letter cut by
        // the band's edge changes colour only inside it.
        painter.setClipRegion(selected);
        painter.setPen(selection.textColor);
        for (const DrawnText& text : _texts) {
            painter.setFont(*text.font);
            painter.drawText(text.origin, text.text);
        }
    }
    painted = true;
}

// The word bands widened to whole line pitches and to the column's edges between the first
// word and the last.
QRegion ProseWindow::textViewSelection(const QRegion& words) const {
    // These sizes repeat the formulas of layOut() and must change with them, or the rows miss the
    // lines.
    const int lineHeight = int(std::lround(_page.pixelSize * _page.lineSpacing));
    const int columnWidth =
        (_page.size.width() - 2 * _page.margin - (_page.columns - 1) * _page.gutter) /
        _page.columns;
    // paintEvent() calls this only with a non-empty region, so _words has at least one entry.
    const PlacedWord& first = _words[size_t(std::max(0, _page.selection.first))];
    const PlacedWord& last = _words[size_t(std::min(_page.selection.last, int(_words.size()) - 1))];
    // Centres the row on the word: a pitch of 22 and a height of 18 start it 2 pixels higher.
    const int lead = (lineHeight - first.rect.height()) / 2;
    QRegion rows;
    for (const QRect& band : words) {
        // With columns of 572 and a gutter of 56, a band at 700 gives (700 - 40) / 628 = 1, the
        // second column, whose left edge is 668.
        const int column = (band.left() - _page.margin) / (columnWidth + _page.gutter);
        const int columnLeft = _page.margin + column * (columnWidth + _page.gutter);
        const int left = band.top() == first.rect.top() ? band.left() : columnLeft;
        // QRect::right() is the last pixel inside, hence the 1 to get the edge.
        const int right =
            band.top() == last.rect.top() ? band.right() + 1 : columnLeft + columnWidth;
        rows += QRect(left, band.top() - lead, right - left, lineHeight);
    }
    return rows;
}

} // namespace tarvelo::testing
