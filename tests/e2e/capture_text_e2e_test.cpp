// Words and sentences captured on rendered pages of prose: the real display, the real engine
// with its recognisers, and the UI module's capture cascade.
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "tarvelo_capture_core/src/capture_cascade.h"
#include "tests/support/async_wait.h"
#include "tests/support/prose_text.h"
#include "tests/support/prose_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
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
        const QPoint position = window.pos();
        window.show();
        ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return window.painted; }));
        // A window manager may place the page elsewhere first.
        window.move(position);
        ASSERT_TRUE(tarvelo::testing::waitUntil([&] {
            tarvelo::testing::drainEvents();
            return window.mapToGlobal(QPoint()) == position;
        }));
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

// The words of a text, lower case, without punctuation.
QStringList wordsOf(const QString& text) {
    static const QRegularExpression nonWord(QStringLiteral("[^\\p{L}\\p{N}']+"));
    return text.toLower().split(nonWord, Qt::SkipEmptyParts);
}

// The placed words of row `line` of `paragraph`, left to right.
std::vector<const ProseWindow::PlacedWord*> rowOf(const ProseWindow& window, int paragraph,
                                                  int line) {
    std::vector<const ProseWindow::PlacedWord*> row;
    for (const auto& word : window.words()) {
        if (word.paragraph == paragraph && word.line == line)
            row.push_back(&word);
    }
    return row;
}

int indexOf(const ProseWindow& window, const ProseWindow::PlacedWord* word) {
    return int(word - window.words().data());
}

// A page with a text caret drawn beside one of its rows, as a text view blinks it.
class CaretWindow : public ProseWindow {
public:
    using ProseWindow::ProseWindow;
    QRect caret;

protected:
    void paintEvent(QPaintEvent* event) override {
        ProseWindow::paintEvent(event);
        QPainter(this).fillRect(caret, page().dark ? QColor(222, 222, 218) : QColor(24, 24, 24));
    }
};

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

TEST_F(CaptureText, ACoveredPageGivesItsOwnTextUpToTheCoverNeverTheCovers) {
    ProseWindow window(page("DejaVu Sans", 15, false, 1));
    show(window);
    // A window of other words over the right half of the page, as the app's own window may lie
    // over what the user reads.
    QLabel cover(QStringLiteral(
        "Zephyrs quizzically juxtapose xylophones beside jukeboxes. Quartz sphinxes vex "
        "zealous wizards who jinx kumquats. Kazoos buzz over fjords while vixens waltz."));
    cover.setWindowTitle(QStringLiteral("Tarvelo"));
    cover.setWordWrap(true);
    cover.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cover.setMargin(24);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    cover.setFont(font);
    cover.setGeometry(QRect(window.mapToGlobal(QPoint(640, 120)), QSize(600, 560)));
    cover.show();
    cover.raise();
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return cover.isVisible(); }));
    tarvelo::testing::drainEvents();
    const QRect covered(window.mapFromGlobal(cover.mapToGlobal(QPoint())), cover.size());

    QSet<QString> coverWords;
    for (const QString& word : wordsOf(cover.text() + QStringLiteral(" Tarvelo")))
        coverWords.insert(word);
    QSet<QString> pageWords;
    for (const auto& placed : window.words())
        pageWords.insert(placed.word.toLower());
    // Words left of the cover on the rows it covers, spread over the page.
    std::vector<const ProseWindow::PlacedWord*> targets;
    for (const auto& placed : window.words()) {
        if (placed.rect.right() < covered.left() - 40 && placed.rect.top() > covered.top() &&
            placed.rect.bottom() < covered.bottom() && placed.word.size() > 3)
            targets.push_back(&placed);
    }
    ASSERT_GE(targets.size(), 48u);
    int ownWords = 0, ownText = 0;
    for (int i = 0; i < 48; ++i) {
        const auto& word = *targets[size_t(i) * targets.size() / 48];
        SCOPED_TRACE(word.word.toStdString());
        const capture_core::CaptureResult result = captureOn(window, word);
        const QString sentence = result.sentence.value_or(QString());
        QStringList foreign, unknown;
        for (const QString& said : wordsOf(sentence)) {
            if (coverWords.contains(said) && !pageWords.contains(said))
                foreign << said;
            else if (!pageWords.contains(said))
                unknown << said;
        }
        EXPECT_TRUE(foreign.isEmpty()) << sentence.toStdString();
        ownWords += unknown.isEmpty() && foreign.isEmpty();
        // Whole words: what is left of a word the cover cuts is no part of the text.
        const QString written = u' ' + wordsOf(word.sentence).join(u' ') + u' ';
        ownText += written.contains(u' ' + wordsOf(sentence).join(u' ') + u' ');
    }
    std::printf("48 captures of a half-covered page: %d sentences of the page's own words, %d of "
                "them its text as written\n",
                ownWords, ownText);
    EXPECT_GE(ownText, 44);
}

TEST_F(CaptureText, ACaretBesideALineIsNotText) {
    struct Case {
        const char* name;
        ProsePage page;
        bool atStart;
        int width;
    };
    const Case cases[] = {
        {"before a line, light", page("DejaVu Sans", 15, false, 1), true, 1},
        {"after a line, light", page("DejaVu Sans", 15, false, 1), false, 1},
        {"before a line, dark, serif", page("Liberation Serif", 17, true, 1), true, 2},
        {"after a line, dark, 12 px", page("Noto Sans", 12, true, 1), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaretWindow window(c.page);
        const auto row = rowOf(window, 1, 0);
        ASSERT_GE(row.size(), 5u);
        const QRect first = row.front()->rect;
        const QRect last = row.back()->rect;
        // As tall as the line, a pixel or two wide, clear of the letters beside it.
        window.caret =
            c.atStart
                ? QRect(first.left() - 2 - c.width, first.top(), c.width, first.height())
                : QRect(last.right() + c.page.pixelSize / 2, last.top(), c.width, last.height());
        show(window);
        const auto& word = *row[c.atStart ? 1 : row.size() - 2];
        const capture_core::CaptureResult result = captureOn(window, word);
        EXPECT_EQ(result.word, word.word) << result.debugText().toStdString();
        EXPECT_EQ(result.sentence, word.sentence) << result.debugText().toStdString();
    }
}

TEST_F(CaptureText, SelectionsOfOneToFourLinesAreReadWhole) {
    struct Case {
        const char* name;
        bool dark;
        int lines;
    };
    const Case cases[] = {
        {"one line, light", false, 1},    {"two lines, light", false, 2},
        {"three lines, light", false, 3}, {"four lines, light", false, 4},
        {"one line, dark", true, 1},      {"two lines, dark", true, 2},
        {"three lines, dark", true, 3},   {"four lines, dark", true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProsePage selected = page("DejaVu Sans", 15, c.dark, 1);
        selected.size = QSize(420, 1000);
        QString expected;
        int pointer = 0;
        {
            const ProseWindow plain(selected);
            // The first paragraph with a line to spare either side of the selection.
            int paragraph = 0;
            while (wordOn(plain, paragraph, 0).paragraphLines < c.lines + 2)
                ++paragraph;
            for (int line = 1; line <= c.lines; ++line) {
                for (const auto* word : rowOf(plain, paragraph, line))
                    expected += word->word + u' ';
            }
            const auto middle = rowOf(plain, paragraph, 1 + c.lines / 2);
            pointer = indexOf(plain, middle[middle.size() / 2]);
            // White on blue, as a text view selects.
            selected.selection = {indexOf(plain, rowOf(plain, paragraph, 1).front()),
                                  indexOf(plain, rowOf(plain, paragraph, c.lines).back()),
                                  c.dark ? QColor(0x2A, 0x5D, 0x9A) : QColor(0x30, 0x8C, 0xC6),
                                  QColor(Qt::white), true};
        }
        ProseWindow window(selected);
        show(window);
        QVariantMap snapshot;
        const capture_core::CaptureResult result =
            captureOn(window, window.words()[size_t(pointer)], &snapshot);
        QStringList read;
        for (const QVariant& line : snapshot.value(QStringLiteral("lines")).toList())
            read << line.toMap().value(QStringLiteral("text")).toString();
        EXPECT_EQ(wordsOf(result.sentence.value_or(QString())).join(u' ').toStdString(),
                  wordsOf(expected).join(u' ').toStdString())
            << result.debugText().toStdString() << "\nlines read:\n"
            << read.join(u'\n').toStdString() << "\nselection: "
            << (snapshot.contains(QStringLiteral("selectionRect")) ? "found" : "none");
    }
}
