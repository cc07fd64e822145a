#include "platform/text_recognition/split_lines.h"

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
