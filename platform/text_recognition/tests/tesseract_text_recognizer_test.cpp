#include "platform/text_recognition/tesseract_text_recognizer.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tarvelo::platform;

namespace {

constexpr int W = 900, H = 300;

const QStringList paragraph{
    QStringLiteral("The quick brown fox jumps over the lazy dog."),
    QStringLiteral("Learning new words every day keeps the mind sharp."),
    QStringLiteral("Press the shortcut while the pointer rests on a word."),
};

struct Drawn {
    QImage image;
    std::vector<QRect> inkBoxes; // per line, image pixels, top-left origin
    QRect wordInk;               // "shortcut" on the last line
};

// The paragraph in 15 px DejaVu Sans, as a settings page might show it.
Drawn drawParagraph(QColor background, QColor ink) {
    Drawn drawn{QImage(W, H, QImage::Format_RGB32), {}, {}};
    drawn.image.fill(background);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    const QFontMetrics metrics(font);
    QPainter painter(&drawn.image);
    painter.setFont(font);
    painter.setPen(ink);
    int baseline = 60;
    for (const QString& line : paragraph) {
        painter.drawText(40, baseline, line);
        drawn.inkBoxes.push_back(metrics.tightBoundingRect(line).translated(40, baseline));
        baseline += 24;
    }
    const QString last = paragraph.last();
    const int offset = metrics.horizontalAdvance(last.left(last.indexOf(u"shortcut")));
    drawn.wordInk = metrics.tightBoundingRect(QStringLiteral("shortcut"))
                        .translated(40 + offset, baseline - 24);
    return drawn;
}

QRectF normalised(const QRect& r) {
    return {double(r.x()) / W, 1.0 - double(r.y() + r.height()) / H, double(r.width()) / W,
            double(r.height()) / H};
}

void expectNear(const QRectF& actual, const QRect& expectedPixels, double pixels) {
    const QRectF expected = normalised(expectedPixels);
    EXPECT_NEAR(actual.x() * W, expected.x() * W, pixels);
    EXPECT_NEAR(actual.y() * H, expected.y() * H, pixels);
    EXPECT_NEAR((actual.x() + actual.width()) * W, (expected.x() + expected.width()) * W, pixels);
    EXPECT_NEAR((actual.y() + actual.height()) * H, (expected.y() + expected.height()) * H, pixels);
}

} // namespace

TEST(TesseractTextRecognizer, ReadsAParagraphWithLineAndWordBoxes) {
    TesseractTextRecognizer recognizer;
    ASSERT_TRUE(recognizer.warmUp()) << "English language data missing";
    EXPECT_EQ(recognizer.recognitionLanguages(), QStringList{QStringLiteral("en")});
    const Drawn drawn = drawParagraph(Qt::white, QColor(30, 30, 30));
    const auto lines = recognizer.recognize(drawn.image);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), size_t(paragraph.size()));
    for (int i = 0; i < paragraph.size(); ++i) {
        SCOPED_TRACE(i);
        const RecognizedLine& line = *lines->at(i);
        EXPECT_EQ(line.text(), paragraph[i]);
        EXPECT_GT(line.confidence(), 0.3);
        EXPECT_LE(line.confidence(), 1.0);
        expectNear(line.box(), drawn.inkBoxes[i], 3);
    }
    const RecognizedLine& last = *lines->back();
    const qsizetype start = last.text().indexOf(u"shortcut");
    ASSERT_GE(start, 0);
    const auto word = last.boxForRange(start, start + 8);
    ASSERT_TRUE(word.has_value());
    // Its own width, its line's height.
    QRect expected = drawn.wordInk;
    expected.setTop(drawn.inkBoxes.back().top());
    expected.setBottom(drawn.inkBoxes.back().bottom());
    expectNear(*word, expected, 3);
    // The space before it has no box of its own.
    EXPECT_FALSE(last.boxForRange(start - 1, start).has_value());
}

TEST(TesseractTextRecognizer, DarkWindowsReadAsWellAndBlankOnesFindNothing) {
    TesseractTextRecognizer recognizer;
    const Drawn dark = drawParagraph(QColor(28, 28, 32), QColor(230, 230, 230));
    const auto lines = recognizer.recognize(dark.image);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), size_t(paragraph.size()));
    EXPECT_EQ(lines->front()->text(), paragraph.front());

    QImage blank(W, H, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const auto none = recognizer.recognize(blank);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(recognizer.recognize(QImage()).has_value());
}
