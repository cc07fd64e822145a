/*
 * Checks that a row flagged as a paragraph's start is accepted as one only when its text agrees.
 * The cases share row geometry, start flags and pointer and differ just in row 3's text, so that
 * text alone decides the result. The edges found then bound the lines taken for the paragraph.
 */
#include "capture_native/host/capture/capture_engine/paragraph_edges.h"
#include "capture_native/host/capture/capture_engine/tests/grid_lines.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvelo::host;
using tarvelo::host::testing::linesOf;
using tarvelo::platform::InkLines;

TEST(ParagraphEdges, ARowThatStartsAParagraphByItsMeasuresIsConfirmedByItsCapital) {
    // Rows 0 and 3 start paragraphs by the page's measures; the pointer on row 1, at x 250.
    const QString bar = QStringLiteral("Report a Bug") + QString(30, u' ');
    struct Case {
        const char* name;
        QString row3;
        // Index of the row that starts the next paragraph; empty when row 3 still belongs to the
        // pointer's.
        std::optional<size_t> next;
    };
    const Case cases[] = {
        {"a capital: the sentence before ended", QStringLiteral("The map was old."), 3},
        {"a small letter: it carries on", QStringLiteral("the map was old."), std::nullopt},
        {"a stray mark read before a small letter", QStringLiteral("\u201c beginning with"),
         std::nullopt},
        {"a side bar's entry before the row's own text", bar + QStringLiteral("code either."),
         std::nullopt},
        {"a Han character: its script has no capitals", QStringLiteral("地图很旧。"), 3},
        {"a Han full stop before the row's text", QStringLiteral("。地图很旧"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString(30, u' ');
        // The side bar case already carries 42 characters of lead-in, so only the other texts get
        // the 30 blanks.
        const InkLines lines = linesOf({bar + QStringLiteral("Children watched the water"),
                                        text + QStringLiteral("from the bridge until their"),
                                        text + QStringLiteral("parents called them home"),
                                        c.row3.startsWith(bar) ? c.row3 : text + c.row3});
        std::vector<TextRow> rows;
        for (int i = 0; i < 4; ++i)
            rows.push_back({30 * i, 30 * i + 20});
        const std::vector<bool> starts{true, false, false, true};
        const ParagraphEdges edges = paragraphEdges(lines, {rows, starts}, 0, 3, 1, 450);
        EXPECT_EQ(edges.start, std::optional<size_t>(0));
        EXPECT_EQ(edges.next, c.next);
        // The last row is inclusive: next 3 gives rows 0 to 2, three lines; no next gives 4 - 1 =
        // 3, all four.
        const InkLines within = linesWithin(lines, {rows, starts}, 0, edges.next.value_or(4) - 1);
        EXPECT_EQ(within.size(), edges.next ? 3u : 4u);
    }
}
