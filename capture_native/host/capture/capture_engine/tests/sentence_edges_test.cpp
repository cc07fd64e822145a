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
    return {10.0 * column + 5, 30.0 * row + 10};
}

} // namespace

TEST(SentenceEdges, TheTextReadShowsWhereThePointersSentenceBeginsAndEnds) {
    struct Case {
        const char* name;
        QStringList lines;
        QPointF pointer;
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
