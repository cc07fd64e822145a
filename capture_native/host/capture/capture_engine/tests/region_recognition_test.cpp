#include "capture_native/host/capture/capture_engine/recognizer_pool.h"
#include "capture_native/host/capture/capture_engine/region_recognition.h"
#include "tests/support/qstring_printer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tarvelo::host;

namespace {

// Four paragraphs of one block, a wider gap between them; the third stops mid-sentence and
// the fourth carries the sentence on.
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
};

struct Page {
    QImage image;
    std::vector<std::vector<int>> baselines; // per paragraph, per line
};

Page drawPage() {
    Page page{QImage(700, 420, QImage::Format_RGB32), {}};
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
        // Two rows at a time up to a line that ends a sentence.
        {"starts mid-sentence: up to where the sentence starts", 3,
         QStringList{paragraphs[1][2]} + paragraphs[2] + paragraphs[3]},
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
    EXPECT_EQ(lines->size(), 10u);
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

TEST(RegionRecognition, LinesSetSoCloseThatTheyTouchAreReadWhole) {
    // Line spacing 1.0 in a face with tall ascenders: each row's ascenders meet the
    // descenders of the row above, so strips cut between rows hold no blank above or below.
    const QStringList lines{QStringLiteral("By morning the farmers had moved their animals"),
                            QStringLiteral("to the hill behind the village, where the grass"),
                            QStringLiteral("was wet but safe. They cleared the weeds slowly,"),
                            QStringLiteral("keeping the old roses that bloomed along the wall.")};
    const QImage image =
        linesImage({900, 300}, Qt::white, {30, 30, 30}, {"DejaVu Sans", 19, {40, 80}, 19}, lines);
    auto pool = RecognizerPool::tesseract(2);
    const auto read = recognizeForPointer(*pool, image, 0.2, 1.0 - 95.0 / image.height(),
                                          RecognitionScope::pointer);
    ASSERT_TRUE(read);
    EXPECT_EQ(texts(*read), lines);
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
