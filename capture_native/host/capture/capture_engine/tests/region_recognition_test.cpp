#include "capture_native/host/capture/capture_engine/recognizer_pool.h"
#include "capture_native/host/capture/capture_engine/region_recognition.h"
#include "tests/support/qstring_printer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tarvelo::host;

namespace {

// Six paragraphs of one block, a wider gap between them; the third stops mid-sentence and
// the fourth carries the sentence on; the fifth ends without a full stop, as a recogniser
// may miss one, and the sixth starts a sentence.
const std::vector<QStringList> paragraphs{
    {QStringLiteral("The river rose quickly during the night"),
     QStringLiteral("and covered the lower fields of the"),
     QStringLiteral("valley below the old stone bridge.")},
    {QStringLiteral("By morning the farmers had moved their"),
     QStringLiteral("animals to the hill behind the village,"),
     QStringLiteral("where the grass was wet but safe.")},
    {QStringLiteral("Children watched the brown water from"),
     QStringLiteral("the bridge until their parents called"),
     QStringLiteral("them home as the sun went down over")},
    {QStringLiteral("the hills and so the long day ended.")},
    {QStringLiteral("Two summers later there were beans,"),
     QStringLiteral("tomatoes and a bench by an apple tree")},
    {QStringLiteral("A good map tells you where you are.")},
};

struct Page {
    QImage image;
    std::vector<std::vector<int>> baselines; // per paragraph, per line
};

Page drawPage() {
    Page page{QImage(700, 500, QImage::Format_RGB32), {}};
    page.image.fill(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    QPainter painter(&page.image);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    int baseline = 40;
    for (const QStringList& paragraph : paragraphs) {
        page.baselines.emplace_back();
        for (const QString& line : paragraph) {
            painter.drawText(30, baseline, line);
            page.baselines.back().push_back(baseline);
            baseline += 22;
        }
        baseline += 16;
    }
    return page;
}

// How lines are set: the face and its pixel size, the first baseline's start and the pitch.
struct Setting {
    const char* family;
    int pixelSize;
    QPoint first;
    int pitch;
};

QImage linesImage(QSize size, QColor ground, QColor ink, const Setting& setting,
                  const QStringList& lines) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    QFont font(QString::fromLatin1(setting.family));
    font.setPixelSize(setting.pixelSize);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(setting.first + QPoint(0, setting.pitch * i), lines[i]);
    return image;
}

QStringList texts(const tarvelo::platform::RecognizedLines& lines) {
    QStringList result;
    for (const auto& line : lines)
        result << line->text();
    return result;
}

// The lines read around `pointer` (pixels) in part of a browser's window saved as `file`; none
// where the file or the reading is missing.
std::optional<tarvelo::platform::RecognizedLines> readBrowserWindow(const char* file,
                                                                    QPointF pointer) {
    const QImage image(QStringLiteral(TARVELO_TEST_IMAGES "/") + QString::fromLatin1(file));
    if (image.isNull())
        return std::nullopt;
    auto pool = RecognizerPool::tesseract(2);
    return recognizeForPointer(*pool, image, pointer.x() / image.width(),
                               1.0 - pointer.y() / image.height(), RecognitionScope::pointer);
}

} // namespace

TEST(RegionRecognition, ReadsThePointersParagraphAndMoreRowsOnlyWhereItsSentenceRunsOn) {
    const Page page = drawPage();
    auto pool = RecognizerPool::tesseract(2);
    struct Case {
        const char* name;
        size_t paragraph;
        QStringList read;
    };
    const Case cases[] = {
        {"ends a sentence, the next starts one", 0, paragraphs[0]},
        {"between two whole paragraphs", 1, paragraphs[1]},
        {"stops mid-sentence: the next paragraph too", 2, paragraphs[2] + paragraphs[3]},
        // Two rows at a time up to a line that ends a sentence; of them, the paragraph that
        // ends there is no part of the pointer's.
        {"starts mid-sentence: up to where the sentence starts", 3, paragraphs[2] + paragraphs[3]},
        {"ends without its full stop: the next paragraph, which starts a sentence, left out", 4,
         paragraphs[4]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double y = 1.0 - (page.baselines[c.paragraph].front() - 5.0) / page.image.height();
        const auto lines =
            recognizeForPointer(*pool, page.image, 0.2, y, RecognitionScope::pointer);
        ASSERT_TRUE(lines);
        EXPECT_EQ(texts(*lines), c.read);
    }
}

TEST(RegionRecognition, TheWindowScopeReadsEveryLine) {
    const Page page = drawPage();
    auto pool = RecognizerPool::tesseract(1);
    const auto lines = recognizeForPointer(*pool, page.image, 0.2, 0.9, RecognitionScope::window);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 13u);
}

TEST(RegionRecognition, SmallFaintTextInATallWindowIsRead) {
    // 11 px grey serif text on a dark ground, in a window over a thousand pixels high: lower
    // than a hundredth of the window, fainter than most text, still text.
    const QStringList lines{QStringLiteral("The garden behind the house was wild when the family"),
                            QStringLiteral("first arrived. They cleared the weeds slowly, keeping"),
                            QStringLiteral("the old roses that still bloomed along the wall.")};
    const QImage image = linesImage({800, 1200}, {46, 48, 54}, {150, 152, 156},
                                    {"Liberation Serif", 11, {90, 300}, 13}, lines);
    auto pool = RecognizerPool::tesseract(1);
    const auto read = recognizeForPointer(*pool, image, 0.3, 1.0 - 309.0 / image.height(),
                                          RecognitionScope::pointer);
    ASSERT_TRUE(read);
    EXPECT_EQ(texts(*read), lines);
}

TEST(RegionRecognition, LinesThatStripsCutApartAreReadWhole) {
    struct Case {
        const char* name;
        QSize size;
        QColor ground, ink;
        Setting setting;
        QStringList lines;
        QPointF pointer; // image pixels
    };
    const Case cases[] = {
        // Line spacing 1.0 in a face with tall ascenders: each row's ascenders meet the
        // descenders of the row above, so strips cut between rows hold no blank above or below.
        {"lines set so close that they touch",
         {900, 300},
         Qt::white,
         {30, 30, 30},
         {"DejaVu Sans", 19, {40, 80}, 19},
         {QStringLiteral("By morning the farmers had moved their animals"),
          QStringLiteral("to the hill behind the village, where the grass"),
          QStringLiteral("was wet but safe. They cleared the weeds slowly,"),
          QStringLiteral("keeping the old roses that bloomed along the wall.")},
         {180, 95}},
        // The paragraph's last line holds one short word, in a strip of its own.
        {"a short last line read alone",
         {1280, 400},
         {46, 48, 54},
         {150, 152, 156},
         {"Noto Sans", 20, {60, 100}, 32},
         {QStringLiteral("corridor counted the seconds without meaning to. Nobody ever asked why "
                         "the clock was so loud, and nobody ever moved"),
          QStringLiteral("it.")},
         {512, 93}},
    };
    auto pool = RecognizerPool::tesseract(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = linesImage(c.size, c.ground, c.ink, c.setting, c.lines);
        const auto read =
            recognizeForPointer(*pool, image, c.pointer.x() / image.width(),
                                1.0 - c.pointer.y() / image.height(), RecognitionScope::pointer);
        ASSERT_TRUE(read);
        EXPECT_EQ(texts(*read), c.lines);
    }
}

TEST(RegionRecognition, AMarkInTheMarginBesideALineIsNoPartOfIt) {
    // A page's control (a sidebar's collapse button) drawn in the margin beside a paragraph's
    // second line, a little left of where its lines start and a little high: Tesseract reads
    // it as an opening quote.
    const QStringList lines{
        QStringLiteral("The rest of the tutorial introduces various features of the language"),
        QStringLiteral("beginning with simple expressions, statements and data types, through"),
        QStringLiteral("functions and modules, and finally touching upon advanced concepts.")};
    QImage image = linesImage({900, 300}, Qt::white, {34, 34, 34},
                              {"Liberation Sans", 16, {60, 60}, 22}, lines);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(16);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(34, 34, 34));
    painter.drawText(44, 60 + 22 - 4, QStringLiteral("\u00ab"));
    painter.end();
    auto pool = RecognizerPool::tesseract(2);
    const auto read = recognizeForPointer(*pool, image, 0.3, 1.0 - 76.0 / image.height(),
                                          RecognitionScope::pointer);
    ASSERT_TRUE(read);
    EXPECT_EQ(texts(*read), lines);
}

TEST(RegionRecognition, ALinkDrawnLighterUnderThePointerIsReadWithTheTextBeforeIt) {
    // Under the pointer a link drawn a light blue, after black text.
    const auto read = readBrowserWindow("hovered_link.png", {495, 50});
    ASSERT_TRUE(read);
    EXPECT_EQ(
        texts(*read),
        QStringList{"For more information about chaining mechanics, see Built-in Exceptions."});
}

TEST(RegionRecognition, ALoneSmallApostropheOfASansFaceIsCurlyThoughLetterBoxesSlip) {
    // 16 px sans text: Tesseract boxes some of the l and i letters on the letters beside them,
    // whose feet are wider than a stem, as a serif face's are.
    const auto read = readBrowserWindow("small_sans_apostrophe.png", {141, 32});
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_TRUE(
        read->back()->text().startsWith(QString::fromUtf8("the module\u2019s global names.")))
        << read->back()->text().toStdString();
}

TEST(RegionRecognition, AStraightMarkAmongLeaningCurlyOnesStaysStraight) {
    // This face leans its curly marks and draws its straight one upright but as tapered:
    // small, it is nearer the curly ones than a straight mark as heavy below as above. The
    // last two lines are the page around them.
    const QStringList lines{
        QString::fromUtf8("Today\u2019s traffic isn\u2019t heavy, and she\u2019d have liked it."),
        QString::fromUtf8(
            "Our neighbour\u2019s bakery; he\u2019d go, you\u2019ll see. Don\u2019t stop."),
        QStringLiteral("The headmaster's office had a cat's clock that won't stop."),
        QString::fromUtf8(
            "\u201cIt\u2019s a careful one,\u201d her father said, \u2018quiet\u2019 too."),
        QString::fromUtf8(
            "We\u2019ll come back to the class\u2019s names, which you\u2019ll see.")};
    QImage image(1200, 185, QImage::Format_RGB32);
    image.fill(Qt::white);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(14);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(24, 24, 24));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(40.3, 54 + 21 * i), lines[i]);
    painter.end();
    auto pool = RecognizerPool::tesseract(3);
    const auto read = recognizeForPointer(*pool, image, 0.2, 1.0 - 51.0 / image.height(),
                                          RecognitionScope::pointer);
    ASSERT_TRUE(read);
    EXPECT_EQ(texts(*read).first(3), lines.first(3));
}
