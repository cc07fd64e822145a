#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "platform/text_recognition/tests/lines_image.h"
#include "tests/support/qstring_printer.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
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

using tarvelo::platform::testing::linesImage;

// The texts of the lines read; none when recognition failed.
QStringList texts(const std::optional<RecognizedLines>& lines) {
    QStringList result;
    if (lines) {
        for (const auto& line : *lines)
            result << line->text();
    }
    return result;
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
        // Its letters' width; its height the text's, at least that of its letters.
        const QRectF box = line.box();
        EXPECT_NEAR(box.x() * W, drawn.inkBoxes[i].left(), 3);
        EXPECT_NEAR((box.x() + box.width()) * W, drawn.inkBoxes[i].right() + 1, 3);
        EXPECT_LE((1.0 - box.y() - box.height()) * H, drawn.inkBoxes[i].top() + 2.0);
        EXPECT_GE((1.0 - box.y()) * H, drawn.inkBoxes[i].bottom() - 2.0);
    }
    const RecognizedLine& last = *lines->back();
    const qsizetype start = last.text().indexOf(u"shortcut");
    ASSERT_GE(start, 0);
    const auto word = last.boxForRange(start, start + 8);
    ASSERT_TRUE(word.has_value());
    // Its own width, its line's height.
    EXPECT_NEAR(word->x() * W, drawn.wordInk.left(), 3);
    EXPECT_NEAR((word->x() + word->width()) * W, drawn.wordInk.right() + 1, 3);
    EXPECT_DOUBLE_EQ(word->y(), last.box().y());
    EXPECT_DOUBLE_EQ(word->height(), last.box().height());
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

TEST(TesseractTextRecognizer, LineBoxesDoNotDependOnTheLettersInTheLine) {
    // Lines without descenders (and one without capitals or ascenders) between lines full of
    // them, in sizes the recogniser reads (smaller text is scaled up before it).
    const QStringList lines{
        QStringLiteral("The headmaster's office had a clock that"),
        QStringLiteral("ticked loudly enough to be heard by everyone."),
        QStringLiteral("none can come as we once saw"),
        QStringLiteral("quickly jumping pygmy gypsy"),
    };
    for (const int pixelSize : {15, 20, 24}) {
        SCOPED_TRACE(pixelSize);
        QImage image(900, 8 * pixelSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixelSize);
        const QFontMetrics metrics(font);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        std::vector<QRect> ink;
        for (int i = 0; i < lines.size(); ++i) {
            const int baseline = 2 * pixelSize + i * int(pixelSize * 1.5);
            painter.drawText(30, baseline, lines[i]);
            ink.push_back(metrics.tightBoundingRect(lines[i]).translated(30, baseline));
        }
        painter.end();

        TesseractTextRecognizer recognizer;
        const auto recognized = recognizer.recognize(image);
        ASSERT_TRUE(recognized.has_value());
        ASSERT_EQ(recognized->size(), size_t(lines.size()));
        const double height = recognized->front()->box().height() * image.height();
        for (int i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].toStdString());
            const RecognizedLine& line = *recognized->at(i);
            EXPECT_NEAR(line.box().height() * image.height(), height, 1.0);
            // The box still holds the line's letters.
            const double top = (1.0 - line.box().y() - line.box().height()) * image.height();
            const double bottom = (1.0 - line.box().y()) * image.height();
            EXPECT_LE(top, ink[size_t(i)].top() + 2.0);
            EXPECT_GE(bottom, ink[size_t(i)].bottom() - 2.0);
            // A word's box spans the line's height.
            const auto word = line.boxForRange(0, 3);
            ASSERT_TRUE(word.has_value());
            EXPECT_DOUBLE_EQ(word->height(), line.box().height());
        }
    }
}

TEST(TesseractTextRecognizer, WordsRunTogetherAreSplitWhereTheInkShowsTheSpace) {
    // Lines Tesseract reads with words run together ("atime", "Alibrary"), drawn at the left
    // edge of a strip as capture cuts them.
    struct Case {
        const char* text;
        const char* family;
        int pixelSize;
    };
    const Case cases[] = {
        {"a time. The villagers judged the weather by how much of the peak they could see.",
         "Liberation Sans", 20},
        {"A library card is one of the most valuable things a child can own.", "Liberation Sans",
         17},
    };
    TesseractTextRecognizer recognizer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QFont font(QString::fromLatin1(c.family));
        font.setPixelSize(c.pixelSize);
        const QFontMetrics metrics(font);
        const QString text = QString::fromLatin1(c.text);
        QImage image(metrics.horizontalAdvance(text) + 32, 2 * c.pixelSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(24, 24, 24));
        painter.drawText(16, c.pixelSize * 3 / 2 - 2, text);
        painter.end();
        const auto lines = recognizer.recognize(image);
        ASSERT_TRUE(lines.has_value());
        ASSERT_EQ(lines->size(), 1u);
        EXPECT_EQ(lines->front()->text(), text);
    }
}

TEST(TesseractTextRecognizer, AListsBulletsAreNotReadIntoItsItems) {
    // A list as a browser draws one: a bullet in the margin, the item's text a gap further on.
    const QStringList items{QStringLiteral("It can filter mails by their attributes."),
                            QStringLiteral("Rules run in the order they are listed.")};
    for (const char* family : {"Liberation Sans", "DejaVu Serif"}) {
        SCOPED_TRACE(family);
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(16);
        const QFontMetrics metrics(font);
        QImage image(W, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(24, 24, 24));
        for (int i = 0; i < items.size(); ++i) {
            const int baseline = 40 + 28 * i;
            painter.drawText(24, baseline, QStringLiteral("\u2022"));
            painter.drawText(24 + 2 * metrics.height(), baseline, items[i]);
        }
        painter.end();
        TesseractTextRecognizer recognizer;
        const auto lines = recognizer.recognize(image);
        ASSERT_TRUE(lines.has_value());
        ASSERT_EQ(lines->size(), size_t(items.size()));
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ((*lines)[size_t(i)]->text(), items[i]);
    }
}

TEST(TesseractTextRecognizer, AnApostropheBoxedWithTheLetterAfterItIsReadAsDrawn) {
    // Tesseract boxes the curly apostrophe of "you’ll" with the l after it, whose middle then
    // lies on the mark; a straight one stands on the same page.
    const QStringList lines{
        QString::fromUtf8("We\u2019ll come back to the class names, which you\u2019ll see."),
        QStringLiteral("The headmaster's office had a clock that ticked.")};
    TesseractTextRecognizer recognizer;
    for (const int pixelSize : {17, 18, 20}) {
        SCOPED_TRACE(pixelSize);
        EXPECT_EQ(texts(recognizer.recognize(linesImage("DejaVu Sans", pixelSize, lines))), lines);
    }
}

TEST(TesseractTextRecognizer, TheDotOfAnIAfterAStraightMarkIsNoPartOfIt) {
    // Small text as capture reads it, three times its size: the i's dot beside the mark, cut
    // by the middle of the i's box, would make the mark lean.
    const QStringList lines{QStringLiteral("her father said, \"it is a careful one.\""),
                            QStringLiteral("The headmaster's office had 'its' clock.")};
    const QImage image = linesImage("DejaVu Sans", 11, lines);
    TesseractTextRecognizer recognizer;
    EXPECT_EQ(texts(recognizer.recognize(
                  image.scaled(image.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))),
              lines);
}

TEST(TesseractTextRecognizer, UprightOpeningMarksWithTheirHeadAtTheFootStayCurly) {
    // These faces draw "“" and "‘" upright, heavier below than above: no straight mark is.
    const QStringList line{
        QString::fromUtf8("\u201cThe boat is late,\u201d her father said, \u2018quiet\u2019 too.")};
    const struct {
        const char* family;
        int pixelSize;
    } faces[] = {{"Liberation Sans", 21},
                 {"Liberation Sans", 22},
                 {"Liberation Serif", 20},
                 {"Liberation Serif", 22}};
    TesseractTextRecognizer recognizer;
    for (const auto& face : faces) {
        SCOPED_TRACE(std::string(face.family) + " " + std::to_string(face.pixelSize));
        EXPECT_EQ(texts(recognizer.recognize(linesImage(face.family, face.pixelSize, line))), line);
    }
}

TEST(TesseractTextRecognizer, AStripsLinesAreReadWhole) {
    // Strips cut as capture cuts them, a few pixels of blank above and below their rows. Read
    // as a page, Tesseract takes the "d; t" of the first for a block of its own and splits the
    // line there, losing the t.
    struct Line {
        double left;
        int row;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines; // in reading order
        int height;
    };
    const Case cases[] = {
        {"one line", {{48.6, 0, "function when it is called; thus, arguments are passed"}}, 23},
        {"two lines",
         {{48.6, 0, "function when it is called; thus, arguments are passed"},
          {48.6, 1, "using call by value (where the value is always an object"}},
         45},
    };
    TesseractTextRecognizer recognizer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        QImage image(720, c.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(34, 34, 34));
        QStringList drawn;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            painter.drawText(QPointF(c.lines[i].left, 16 + 22 * c.lines[i].row),
                             QString::fromLatin1(c.lines[i].text));
            drawn << QString::fromLatin1(c.lines[i].text);
        }
        painter.end();
        const auto lines = recognizer.recognizeInk(image, TextLayout::strip);
        ASSERT_TRUE(lines.has_value());
        QStringList read;
        for (const InkLine& line : *lines)
            read << line.text;
        EXPECT_EQ(read, drawn);
    }
}

TEST(TesseractTextRecognizer, BlocksOfInkTakenForNoTextAreNoLines) {
    // Read as a page, Tesseract takes the "d; t" of this strip for blocks of nothing but white
    // space beside the line's pieces.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    QImage image(600, 23, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(34, 34, 34));
    painter.drawText(QPointF(48.6, 16),
                     QStringLiteral("function when it is called; thus, arguments"));
    painter.end();
    TesseractTextRecognizer recognizer;
    const auto lines = recognizer.recognize(image);
    ASSERT_TRUE(lines.has_value());
    ASSERT_FALSE(lines->empty());
    for (const auto& line : *lines)
        EXPECT_FALSE(line->text().trimmed().isEmpty());
}
