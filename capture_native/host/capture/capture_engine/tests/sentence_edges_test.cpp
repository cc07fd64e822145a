/*
 * Checks whether recognised text shows the start and end of the sentence under the pointer, and
 * whether the context around it reaches the first and last lines read. Each case writes its text
 * as plain strings, which linesOf turns into InkLines, and its pointer as a row and a character.
 */
#include "capture_native/host/capture/capture_engine/sentence_edges.h"
#include "capture_native/host/capture/capture_engine/tests/grid_lines.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvelo::host;
using tarvelo::host::testing::linesOf;
using tarvelo::platform::InkLines;

namespace {

// The pointer on character `column` of line `row`.
QPointF at(int row, int column) {
    // Steps of 10 a character and 30 a row have to agree with the grid linesOf lays text on: at(0,
    // 12) gives (125, 10), the 5 being half a character.
    return {10.0 * column + 5, 30.0 * row + 10};
}

} // namespace

TEST(SentenceEdges, TheTextReadShowsWhereThePointersSentenceBeginsAndEnds) {
    struct Case {
        const char* name;
        QStringList lines;
        QPointF pointer;
        // Bears on the start alone, and true is not enough by itself: a first line beginning with
        // a small letter, or no line at all, still holds no start.
        bool startsParagraph;
        bool start;
        bool end;
    };
    const Case cases[] = {
        {"a sentence between two others",
         {"It rained. The river", "rose at night. Then"},
         at(0, 12),
         false,
         true,
         true},
        {"the pointer right after a full stop",
         {"It rained. The river"},
         at(0, 11),
         false,
         true,
         false},
        {"a line ending a sentence above",
         {"it rained.", "The river rose"},
         at(1, 5),
         false,
         true,
         false},
        {"a paragraph's first line", {"The river rose"}, at(0, 5), true, true, false},
        {"a first line carrying a sentence on", {"the river rose"}, at(0, 5), true, false, false},
        {"after an opening quote", {"\u201cthe river rose"}, at(0, 5), true, false, false},
        {"mid-paragraph", {"The river rose"}, at(0, 5), false, false, false},
        {"a decimal point ends nothing", {"about 3.5 metres high"}, at(0, 15), false, false, false},
        {"a quoted question",
         {"he asked \u201cwhy?\u201d and left"},
         at(0, 20),
         false,
         true,
         false},
        {"the sentence's own full stop", {"The river rose."}, at(0, 10), false, false, true},
        {"a line below ending one",
         {"the river rose", "quickly. And"},
         at(0, 5),
         false,
         false,
         true},
        {"nothing read", {}, at(0, 0), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InkLines lines = linesOf(c.lines);
        EXPECT_EQ(holdsSentenceStart(lines, c.pointer, c.startsParagraph), c.start);
        EXPECT_EQ(holdsSentenceEnd(lines, c.pointer), c.end);
    }
}

namespace {

// `count` sentences of 59 characters and their spaces, 60 characters a line.
QStringList sentenceLines(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Sentence %1 runs on with words enough to fill a line here.")
                    .arg(i, 2, 10, QLatin1Char('0')) +
                u' ';
    QStringList lines;
    // Cuts by length, even inside a word; 15 sentences are 885 characters, so 15 lines with 45
    // characters on the last.
    for (qsizetype at = 0; at < text.size(); at += 60)
        lines.push_back(text.mid(at, 60));
    return lines;
}

} // namespace

TEST(SentenceEdges, AContextReachesTheLinesReadOnlyWhereItMayGoOnPastThem) {
    struct Case {
        const char* name;
        QStringList lines;
        QPointF pointer;
        // True where the context runs up to the first line read, so that text above might still
        // belong to it; bottom is the same for the last line.
        bool top;
        bool bottom;
    };
    // 650 characters without a full stop, cut at 300 into two rows. The stop in the row above
    // bounds it, so top is false; no end is read below, so bottom is true.
    const QString longSentence = QStringLiteral("word ").repeated(130);
    const Case cases[] = {
        {"a few sentences", sentenceLines(3), at(1, 5), true, true},
        {"the middle of many", sentenceLines(15), at(7, 5), false, false},
        {"near the top of many", sentenceLines(15), at(1, 5), true, false},
        {"near the bottom of many", sentenceLines(15), at(13, 5), false, true},
        {"a sentence too long for any neighbour",
         {"It rained.", longSentence.left(300), longSentence.mid(300)},
         at(1, 5),
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContextReach reach = contextReach(linesOf(c.lines), c.pointer);
        EXPECT_EQ(reach.top, c.top);
        EXPECT_EQ(reach.bottom, c.bottom);
    }
}
