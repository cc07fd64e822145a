// Words and sentences captured on rendered pages of prose: the real display, the real engine
// with its recognisers, and the UI module's capture cascade.
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "tarvelo_capture_core/src/capture_cascade.h"
#include "tests/support/async_wait.h"
#include "tests/support/prose_text.h"
#include "tests/support/prose_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tarvelo;
using tarvelo::testing::ProsePage;
using tarvelo::testing::ProseWindow;

namespace {

enum class Line { first, middle, last };

// A word in the middle of line `line` (from 0) of the `paragraph`-th paragraph on the page.
const ProseWindow::PlacedWord& wordOn(const ProseWindow& window, int paragraph, int line) {
    std::vector<const ProseWindow::PlacedWord*> candidates;
    for (const auto& word : window.words()) {
        if (word.paragraph == paragraph && word.line == line)
            candidates.push_back(&word);
    }
    if (candidates.empty())
        throw std::runtime_error("no such line on the page");
    return *candidates[candidates.size() / 2];
}

const ProseWindow::PlacedWord& wordOn(const ProseWindow& window, int paragraph, Line line) {
    const int lines = wordOn(window, paragraph, 0).paragraphLines;
    return wordOn(window, paragraph,
                  line == Line::first    ? 0
                  : line == Line::middle ? lines / 2
                                         : lines - 1);
}

class CaptureText : public ::testing::Test {
protected:
    // Shows the page, captures with the pointer on `word` and resolves the snapshot.
    capture_core::CaptureResult captureOn(const ProseWindow& window,
                                          const ProseWindow::PlacedWord& word,
                                          QVariantMap* snapshot = nullptr) {
        const QPoint target = window.centreOnScreen(word);
        QCursor::setPos(target);
        // Asking the display where the pointer is also sends it the move.
        EXPECT_TRUE(tarvelo::testing::waitUntil([&] { return QCursor::pos() == target; }));
        tarvelo::testing::drainEvents();
        const QVariantMap map =
            tarvelo::testing::awaitTask(engine.captureSnapshot(), std::chrono::seconds(60))
                .value_or(QVariantMap{{QStringLiteral("error"), QStringLiteral("timeout")}});
        if (snapshot)
            *snapshot = map;
        if (map.contains(QStringLiteral("error"))) {
            ADD_FAILURE() << map.value(QStringLiteral("error")).toString().toStdString();
            return {};
        }
        return capture_core::CaptureCascade().resolve(capture_core::OcrSnapshot::fromMap(map));
    }

    void show(ProseWindow& window) {
        window.show();
        ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return window.painted; }));
        tarvelo::testing::drainEvents();
    }

    const host::CaptureEngine engine;
};

ProsePage page(const char* family, int pixelSize, bool dark, int columns) {
    return tarvelo::testing::prosePage(QString::fromLatin1(family), pixelSize, dark, columns,
                                       tarvelo::testing::proseParagraphs());
}

// Two columns a style sheet's default gap apart: 16 px for 16 px text.
ProsePage narrowGutter() {
    ProsePage narrow = page("DejaVu Sans", 16, false, 2);
    narrow.gutter = 16;
    return narrow;
}

// A web page's 1.5 line spacing, paragraphs told apart by first-line indents only.
ProsePage looselySpaced() {
    ProsePage loose = page("Noto Sans", 15, false, 1);
    loose.lineSpacing = 1.5;
    loose.paragraphSpacing = 0;
    loose.firstLineIndent = 2;
    return loose;
}

} // namespace

TEST_F(CaptureText, WordAndSentenceAreThePagesOwn) {
    struct Case {
        const char* name;
        ProsePage page;
        int paragraph;
        Line line;
    };
    const Case cases[] = {
        {"one column, 11 px, light, first line", page("DejaVu Sans", 11, false, 1), 2, Line::first},
        {"two columns, 12 px, dark, middle line", page("Liberation Serif", 12, true, 2), 5,
         Line::middle},
        {"one column, 15 px, dark, last line", page("Noto Sans", 15, true, 1), 1, Line::last},
        {"two columns, 20 px, light, right column", page("DejaVu Serif", 20, false, 2), 4,
         Line::middle},
        {"two columns 16 px apart, left column, last line", narrowGutter(), 1, Line::last},
        {"two columns 16 px apart, right column, first line", narrowGutter(), 6, Line::first},
        {"1.5 spacing and indents, first line", looselySpaced(), 3, Line::first},
        {"1.5 spacing and indents, last line", looselySpaced(), 2, Line::last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProseWindow window(c.page);
        show(window);
        const auto& word = wordOn(window, c.paragraph, c.line);
        const capture_core::CaptureResult result = captureOn(window, word);
        EXPECT_EQ(result.word, word.word) << result.debugText().toStdString();
        EXPECT_EQ(result.sentence, word.sentence) << result.debugText().toStdString();
    }
}

TEST_F(CaptureText, LinesWithAndWithoutDescendersStayOneSentence) {
    // Each sentence runs from a line without descenders on to one with them, in both columns,
    // the columns' lines side by side.
    const QString paragraph = QStringLiteral(
        "The headmaster's old office had a clock that\nticked loudly enough to be heard by "
        "everyone. Then a\nsmall bird sat on the stone wall at noon and\nsang a happy song to "
        "anybody passing by.");
    ProsePage twoColumns = page("DejaVu Sans", 15, false, 2);
    twoColumns.size = QSize(1100, 200);
    twoColumns.paragraphs = {paragraph, paragraph};
    ProseWindow window(twoColumns);
    show(window);
    for (int column = 0; column < 2; ++column) {
        for (const int line : {0, 2}) {
            SCOPED_TRACE(QStringLiteral("column %1, line %2").arg(column).arg(line).toStdString());
            const auto& word = wordOn(window, column, line);
            ASSERT_EQ(word.column, column);
            const capture_core::CaptureResult result = captureOn(window, word);
            EXPECT_EQ(result.word, word.word) << result.debugText().toStdString();
            EXPECT_EQ(result.sentence, word.sentence) << result.debugText().toStdString();
        }
    }
}

TEST_F(CaptureText, AParagraphLongerThanTheReachGivesItsWholeSentenceAndContext) {
    // One paragraph of every sentence, far more than 600 code points either side of the
    // pointer, in small text.
    ProsePage longPage = page("DejaVu Sans", 12, false, 1);
    longPage.paragraphs = {tarvelo::testing::proseParagraphs().join(QLatin1Char(' '))};
    ProseWindow window(longPage);
    show(window);
    const auto& word = wordOn(window, 0, Line::middle);
    QVariantMap snapshot;
    const capture_core::CaptureResult result = captureOn(window, word, &snapshot);
    EXPECT_EQ(result.word, word.word) << result.debugText().toStdString();
    EXPECT_EQ(result.sentence, word.sentence) << result.debugText().toStdString();
    // Only the rows around the pointer were read, not the whole paragraph.
    const QVariantList lines = snapshot.value(QStringLiteral("lines")).toList();
    EXPECT_LT(lines.size(), word.paragraphLines);
    // The context reaches the sentences on either side.
    const QStringList sentences = longPage.paragraphs.front().split(
        QRegularExpression(QStringLiteral("(?<=[.?!])\\s+")), Qt::SkipEmptyParts);
    const qsizetype at = sentences.indexOf(word.sentence);
    ASSERT_GT(at, 0);
    ASSERT_LT(at + 1, sentences.size());
    EXPECT_TRUE(result.context.contains(sentences[at - 1])) << result.context.toStdString();
    EXPECT_TRUE(result.context.contains(sentences[at + 1])) << result.context.toStdString();
}
