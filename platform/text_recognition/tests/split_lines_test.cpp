/*
 * Checks two signs that a reading went wrong: splitsALine judges from the lines alone, while
 * stripLostText also takes the image, to find ink that no line covers. The first test uses
 * hand-made boxes. The second draws one sentence and builds a line that covers only part of it, so
 * what was lost is known exactly.
 */
#include "platform/text_recognition/split_lines.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tarvelo::platform;

namespace {

// A line as Tesseract's page layout gives it: its text over the ink [left, right) of a 17 px
// row whose top is `top`.
InkLine piece(const char* text, double left, double right, double top = 4) {
    InkLine line;
    line.text = QString::fromUtf8(text);
    line.ink = QRectF(left, top, right - left, 17);
    return line;
}

} // namespace

TEST(SplitLines, PiecesOfOneRowAWordSpaceApartOrBridgedByBlanksAreASplitLine) {
    struct Case {
        const char* name;
        InkLines lines;
        bool split;
    };
    // The gap decides between pieces of one row: 236 - 225 = 11 px is a word space, while 265 -
    // 113 = 152 px is a margin. A blank piece joins its neighbours where it fills the gap, as 664
    // to 783 does between 663 and 784. Of the two rows, the first ends at 4 + 17 = 21, above the
    // second's top at 26.
    const Case cases[] = {
        {"a word space apart",
         {piece("function when it is called;", 48, 225), piece("thus,", 236, 825)},
         true},
        {"a link's words read as a blank block between",
         {piece("two examples of sequence data types (see Sequence Ty", 265, 663),
          piece(" ", 664, 783), piece("_fange). Since Python is an evolving", 784, 1039)},
         true},
        {"two rows", {piece("the first line", 48, 400), piece("the second", 48, 300, 26)}, false},
        {"a sidebar's line a margin away",
         {piece("Report a Bug", 22, 113), piece("When a script file is used", 265, 987)},
         false},
        {"a blank block beside a sidebar's noise",
         {piece(" ", 30, 51), piece("jp rayo", 53, 109), piece("When a script file", 265, 987)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitsALine(c.lines), c.split);
    }
}

TEST(SplitLines, ALetterLeftUnreadBesideALineIsLostText) {
    // "mill and said." drawn; the line as read covers the ink from `from` to `to` (of the
    // drawn text's code units), on the row's baseline.
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(18);
    const QFontMetricsF metrics(font);
    const QString drawn = QStringLiteral("mill and said.");
    const double left = 30, baseline = 30;
    QImage grey(int(metrics.horizontalAdvance(drawn)) + 60, 44, QImage::Format_Grayscale8);
    grey.fill(255);
    QPainter painter(&grey);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QPointF(left, baseline), drawn);
    // Painting ends before the image is handed on to have its pixels read.
    painter.end();
    const auto lineOver = [&](qsizetype from, qsizetype to) {
        InkLine line;
        line.text = drawn.mid(from, to - from);
        // tightBoundingRect is relative to the pen's start, so the advance of the text before the
        // character places it in the image.
        const QRectF first =
            metrics.tightBoundingRect(drawn.mid(from, 1))
                .translated(left + metrics.horizontalAdvance(drawn.left(from)), baseline);
        const QRectF last =
            metrics.tightBoundingRect(drawn.mid(to - 1, 1))
                .translated(left + metrics.horizontalAdvance(drawn.left(to - 1)), baseline);
        line.ink = QRectF(QPointF(first.left(), baseline - metrics.capHeight()),
                          QPointF(last.right(), baseline + 1));
        line.row = {baseline, metrics.ascent(), metrics.descent(), metrics.capHeight(), 1};
        return line;
    };
    struct Case {
        const char* name;
        qsizetype from, to;
        bool lost;
    };
    // [0, 8) covers "mill and" and leaves "said." bare; [0, 13) leaves just the full stop, which
    // is too little to count as lost.
    const Case cases[] = {
        {"read whole", 0, 14, false},
        {"its first letter left unread", 1, 14, true},
        {"its last word left unread", 0, 8, true},
        {"only its full stop left unread", 0, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stripLostText({lineOver(c.from, c.to)}, grey), c.lost);
    }
}
