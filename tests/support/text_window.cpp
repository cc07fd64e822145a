/*
 * Paints the lines and computes where a word lies from the same font, left margin and baselines,
 * so a rectangle matches the pixels on the screen. A change to one side of that pair must be made
 * to the other.
 */
#include "tests/support/text_window.h"

#include <QFontMetrics>
#include <QPainter>

namespace tarvelo::testing {

TextWindow::TextWindow(QStringList lines, int lineSpacing)
    : _lines(std::move(lines))
    , _lineSpacing(lineSpacing) {
    _font.setFamily(QStringLiteral("DejaVu Sans"));
    _font.setPixelSize(16);
    setWindowFlag(Qt::FramelessWindowHint);
    setGeometry(200, 150, 700, 200);
}

QRect TextWindow::wordRect(int line, const QString& word) const {
    const QFontMetrics metrics(_font);
    const QString& text = _lines[line];
    // The width of the text before the word gives its left edge. The word must occur in the line:
    // otherwise indexOf gives -1, and left(-1) is the whole line.
    const int left = kLeft + metrics.horizontalAdvance(text.left(text.indexOf(word)));
    return QRect(left, baseline(line) - metrics.ascent(), metrics.horizontalAdvance(word),
                 metrics.height());
}

QPoint TextWindow::wordCentre(int line, const QString& word) const {
    return mapToGlobal(wordRect(line, word).center());
}

void TextWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setFont(_font);
    painter.setPen(Qt::black);
    for (int i = 0; i < _lines.size(); ++i)
        painter.drawText(kLeft, baseline(i), _lines[i]);
    painted = true;
}

} // namespace tarvelo::testing
