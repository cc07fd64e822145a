/*
 * Checks that the learning language set on a CaptureEngine decides what a capture can read. Page
 * draws a paragraph, puts it in a fake window with the pointer on a chosen word, and captures it.
 * The Chinese test captures one page twice through the same engine, before and after
 * setLearningLanguage, so the language is all that changes between the two results. The French
 * test sets the language before its only capture and compares the full text.
 */
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "platform/window_capture/fake_window_system.h"
#include "tests/support/async_wait.h"
#include "tests/support/qstring_printer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tarvelo::host;
using namespace tarvelo::platform;
using tarvelo::testing::awaitTask;

namespace {

// A window of one paragraph, the pointer on `word` of its first line, read by a pool of real
// Tesseract recognisers.
struct Page {
    // The members are initialised before this body runs, so the engine is already built on the
    // fake that is filled in here; that works because the tests capture only afterwards. `word`
    // must occur in the first line: otherwise indexOf gives -1, left(-1) is the whole line, and
    // the pointer lands past its end.
    Page(const char* family, const QStringList& lines, const QString& word) {
        QImage image(900, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(17);
        const QFontMetrics metrics(font);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 20));
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(40, 60 + 28 * i, lines[i]);
        painter.end();
        const QString& first = lines.front();
        // Seven glyphs precede the first 文件 of the Chinese line. At 17 px each, x is 40 + 119 + 17
        // = 176, the middle of the word.
        const int x = 40 + metrics.horizontalAdvance(first.left(first.indexOf(word))) +
                      metrics.horizontalAdvance(word) / 2;
        windows->pointerAt = QPoint(100 + x, 100 + 60 - metrics.ascent() / 3);
        windows->screenList = {{7, QStringLiteral("Main"), QRect(0, 0, 1920, 1080), true, 1.0}};
        WindowDescription window;
        window.id = 42;
        window.frame = QRect(100, 100, 900, 300);
        window.viewable = true;
        windows->windowList = std::vector<WindowDescription>{window};
        windows->image = image;
    }

    QVariantMap capture() {
        // A timeout carries no "error" key; the tests notice it by the missing lines or by the
        // error value they expect.
        return awaitTask(engine.captureSnapshot()).value_or(QVariantMap{{"timeout", true}});
    }

    // Must stay declared before engine: members are initialised in declaration order, and engine
    // is built from this pointer.
    std::shared_ptr<FakeWindowSystem> windows = std::make_shared<FakeWindowSystem>();
    CaptureEngine engine{windows, RecognizerPool::tesseract(2)};
};

// The words the snapshot's lines are cut into.
QStringList wordsOf(const QVariantMap& snapshot) {
    QStringList words;
    for (const QVariant& line : snapshot.value("lines").toList()) {
        for (const QVariant& run : line.toMap().value("wordRuns").toList())
            words << run.toMap().value("text").toString();
    }
    return words;
}

const QStringList chinese{
    QStringLiteral("该命令用于显示文件的内容。如果没有指定文件，则读取标准输入。"),
    QStringLiteral("这是一个测试句子，用来检查识别是否正确。"),
};

} // namespace

// A page in a script the learner does not learn answers as a page without text; once the
// learner learns Chinese the same page reads, without a restart, in the words of its runs.
TEST(LearningLanguageCapture, ChineseReadsOnlyOnceTheLearnerLearnsIt) {
    Page page("Noto Sans CJK SC", chinese, QStringLiteral("文件"));
    const QVariantMap english = page.capture();
    EXPECT_EQ(english.value("error"), QStringLiteral("noTextFound"));
    EXPECT_EQ(wordsOf(english), QStringList());

    page.engine.setLearningLanguage(QStringLiteral("zh-Hans"));
    const QVariantMap learnt = page.capture();
    ASSERT_FALSE(learnt.contains("error")) << learnt.value("error").toString().toStdString();
    EXPECT_EQ(learnt.value("recognitionLanguages"), QVariantList{QStringLiteral("zh-Hans")});
    const QVariantList lines = learnt.value("lines").toList();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front().toMap().value("text"), chinese.front());
    const QStringList words = wordsOf(learnt);
    // Chinese puts no spaces between words, so finding 标准 as an entry of its own, though 输入
    // follows it directly, shows that the line was cut by words and not at gaps.
    EXPECT_TRUE(words.contains(QStringLiteral("文件"))) << words.join(u'|').toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("标准"))) << words.join(u'|').toStdString();
}

TEST(LearningLanguageCapture, AFrenchPageReadsItsAccentsOnceTheLearnerLearnsFrench) {
    const QStringList french{
        QStringLiteral("Il était déjà là, à côté de l’hôtel où naît la forêt."),
        QStringLiteral("Cette fenêtre affiche les paramètres système."),
    };
    Page page("DejaVu Sans", french, QStringLiteral("déjà"));
    page.engine.setLearningLanguage(QStringLiteral("fr"));
    const QVariantMap snapshot = page.capture();
    ASSERT_FALSE(snapshot.contains("error")) << snapshot.value("error").toString().toStdString();
    QStringList texts;
    for (const QVariant& line : snapshot.value("lines").toList())
        texts << line.toMap().value("text").toString();
    EXPECT_EQ(texts, french);
}
