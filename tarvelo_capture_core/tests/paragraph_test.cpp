#include "tarvelo_capture_core/src/paragraph.h"
#include "tarvelo_capture_core/src/reconstructor.h"

#include <gtest/gtest.h>

using namespace tarvelo::capture_core;

namespace {

OcrLine line(const QString& text, const NormRect& box, std::optional<int> paragraphId = {}) {
    OcrLine l;
    l.text = text;
    l.box = box;
    l.paragraphId = paragraphId;
    return l;
}

// Body text: lines 0.02 high, 0.01 apart, at x = 0.1, the k-th from the top.
NormRect bodyBox(int k, double x = 0.1, double width = 0.5, double height = 0.02) {
    return {x, 0.8 - k * 0.03, width, height};
}

OcrVisualRun segment(int lineIndex, int runIndex, int start, const QString& text) {
    OcrVisualRun s;
    s.lineIndex = lineIndex;
    s.runIndex = runIndex;
    s.range = {start, start + int(text.size())};
    s.text = text;
    return s;
}

} // namespace

TEST(Paragraph, ColumnsByLeftEdgeOrByOverlap) {
    struct Case {
        const char* name;
        NormRect a;
        NormRect b;
        bool same;
    };
    const Case cases[] = {
        {"left edges 0.034 apart", {0.1, 0.5, 0.2, 0.02}, {0.134, 0.4, 0.5, 0.02}, true},
        {"left edges 0.036 apart, no overlap",
         {0.1, 0.5, 0.02, 0.02},
         {0.136, 0.4, 0.2, 0.02},
         false},
        {"narrow line centred under a wide one",
         {0.1, 0.5, 0.6, 0.02},
         {0.3, 0.4, 0.2, 0.02},
         true},
        {"overlap of half the narrower width", {0.1, 0.5, 0.2, 0.02}, {0.2, 0.4, 0.4, 0.02}, false},
        {"zero-width box", {0.1, 0.5, 0.6, 0.02}, {0.5, 0.4, 0, 0.02}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParagraphReconstructor::_sameColumn(c.a, c.b), c.same);
        EXPECT_EQ(ParagraphReconstructor::_sameColumn(c.b, c.a), c.same);
    }
}

TEST(Paragraph, BlockBreaksEndTheParagraphAroundThePointersLine) {
    struct Case {
        const char* name;
        QList<OcrLine> lines;
        int pointerLine;
        QList<int> paragraph;
    };
    const Case cases[] = {
        {"a column of one line",
         {line(QStringLiteral("alone"), bodyBox(0)),
          line(QStringLiteral("other column"), bodyBox(1, 0.7, 0.2))},
         0,
         {0}},
        {"even body lines, a larger heading above and a wide gap below",
         {line(QStringLiteral("Heading"), {0.1, 0.83, 0.5, 0.025}),
          line(QStringLiteral("one"), bodyBox(0)), line(QStringLiteral("two"), bodyBox(1)),
          line(QStringLiteral("three"), bodyBox(2)), line(QStringLiteral("far below"), bodyBox(5))},
         2,
         {1, 2, 3}},
        {"indent after a sentence end starts a paragraph",
         {line(QStringLiteral("ends here."), bodyBox(0)),
          line(QStringLiteral("indented"), bodyBox(1, 0.13)),
          line(QStringLiteral("more"), bodyBox(2))},
         2,
         {1, 2}},
        {"indent after a letter does not",
         {line(QStringLiteral("runs on"), bodyBox(0)),
          line(QStringLiteral("indented"), bodyBox(1, 0.13)),
          line(QStringLiteral("more"), bodyBox(2))},
         2,
         {0, 1, 2}},
        {"two lines 0.02 apart, 0.018 high",
         {line(QStringLiteral("upper"), {0.1, 0.5, 0.5, 0.018}),
          line(QStringLiteral("lower"), {0.1, 0.462, 0.5, 0.018})},
         0,
         {0}},
        {"paragraph identifiers join lines of different columns",
         {line(QStringLiteral("left"), bodyBox(0), 7), line(QStringLiteral("noise"), bodyBox(1)),
          line(QStringLiteral("right"), bodyBox(2, 0.7, 0.2), 7)},
         2,
         {0, 2}},
        {"an identifier no other line shares",
         {line(QStringLiteral("own"), bodyBox(0), 3),
          line(QStringLiteral("same column"), bodyBox(1))},
         0,
         {0}},
        {"index outside the list", {line(QStringLiteral("x"), bodyBox(0))}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParagraphReconstructor::paragraphLineIndices(c.pointerLine, c.lines),
                  c.paragraph);
    }
}

TEST(Paragraph, LeadingIsTheMedianOfNearbyGapsAndHeightsDecideBreaks) {
    EXPECT_EQ(ParagraphReconstructor::_median({}), 0);
    EXPECT_EQ(ParagraphReconstructor::_median({3, 1, 2}), 2);
    EXPECT_EQ(ParagraphReconstructor::_median({4, 1, 3, 2}), 2.5);
    EXPECT_EQ(ParagraphReconstructor::_max3(0, 0), 0.0001);
    EXPECT_TRUE(ParagraphReconstructor::_differentTextSize({0, 0, 1, 0.025}, {0, 0, 1, 0.02}));
    EXPECT_FALSE(ParagraphReconstructor::_differentTextSize({0, 0, 1, 0.023}, {0, 0, 1, 0.02}));
    EXPECT_FALSE(ParagraphReconstructor::_differentTextSize({0, 0, 1, 0.02}, {0, 0, 1, 0}));
    EXPECT_TRUE(ParagraphReconstructor::_endsWithTerminator(QStringLiteral("done。 ")));
    EXPECT_FALSE(ParagraphReconstructor::_endsWithTerminator(QStringLiteral("done…")));

    QList<OcrLine> column;
    for (int k = 0; k < 9; ++k)
        column.append(line(QStringLiteral("l"), bodyBox(k)));
    column[1].box.y += 0.005; // one uneven gap does not move the median
    EXPECT_NEAR(ParagraphReconstructor::_localLeading({0, 1, 2, 3, 4, 5, 6, 7, 8}, column, 4), 0.01,
                1e-9);
}

TEST(FlowText, JoinsCleanedLinesWithSpansAndGluesAfterDashes) {
    const QList<OcrLine> lines = {line(QStringLiteral("The  quick"), bodyBox(0)),
                                  line(QStringLiteral(" brown fox. "), bodyBox(1)),
                                  line(QStringLiteral("infor-"), bodyBox(2)),
                                  line(QStringLiteral("mation\u2014"), bodyBox(3))};
    const FlowText two = ParagraphReconstructor::flowText({0, 1}, lines);
    EXPECT_EQ(two.text, QStringLiteral("The quick brown fox."));
    EXPECT_EQ(two.spans.value(0), (OcrLineSpan{0, 9}));
    EXPECT_EQ(two.spans.value(1), (OcrLineSpan{10, 10}));

    const FlowText glued = ParagraphReconstructor::flowText({1, 2, 3}, lines);
    EXPECT_EQ(glued.text, QStringLiteral("brown fox. infor-mation\u2014"));
    EXPECT_EQ(glued.spans.value(3), (OcrLineSpan{17, 7}));

    // A dash with a space before it stands apart from the word after it too.
    const QList<OcrLine> apart = {line(QStringLiteral("called without any \u2014"), bodyBox(0)),
                                  line(QStringLiteral("even if"), bodyBox(1))};
    EXPECT_EQ(ParagraphReconstructor::flowText({0, 1}, apart).text,
              QStringLiteral("called without any \u2014 even if"));
}

TEST(FlowText, PointerOffsetIsTheTokensPlaceInTheCleanedLine) {
    const QList<OcrLine> lines = {line(QStringLiteral("  ab cd"), bodyBox(0)),
                                  line(QStringLiteral("next"), bodyBox(1))};
    const OcrLineSpan span{10, 5};
    const auto tokenAt = [](int lineIndex, int start) {
        return std::optional<OcrToken>(OcrToken{QStringLiteral("t"), lineIndex, start, {}});
    };
    struct Case {
        const char* name;
        std::optional<OcrToken> token;
        int offset;
    };
    const Case cases[] = {
        {"token after two leading spaces and a word", tokenAt(0, 5), 13},
        {"no token", std::nullopt, 10},
        {"token on another line", tokenAt(1, 2), 10},
        {"negative start", tokenAt(0, -4), 10},
        {"start beyond the text is cut to the span", tokenAt(0, 99), 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParagraphReconstructor::cursorOffset(span, 0, c.token, lines), c.offset);
    }
}

TEST(FlowVisualSpan, JoinsSegmentsByLineBreaksAndPlacesTheAnchor) {
    const auto spanWith = [](QList<OcrVisualRun> segments, int line, int run, int offset) {
        CursorVisualSpan span;
        span.text = QStringLiteral("own text");
        span.segments = std::move(segments);
        span.anchor.lineIndex = line;
        span.anchor.runIndex = run;
        span.anchor.utf16Offset = offset;
        return span;
    };
    const QList<OcrVisualRun> three = {
        segment(0, 0, 0, QStringLiteral("Hello")), segment(1, 0, 0, QString()),
        segment(2, 0, 4, QStringLiteral("world")), segment(2, 1, 10, QStringLiteral("again"))};
    struct Case {
        const char* name;
        CursorVisualSpan span;
        int offset;
        QString text;
    };
    const QString flowed = QStringLiteral("Hello\n\nworld\nagain");
    const Case cases[] = {
        {"anchor inside its run", spanWith(three, 2, 0, 6), 9, flowed},
        {"anchor beyond its run is clamped to the run's end", spanWith(three, 2, 0, 40), 12,
         flowed},
        {"anchor before its run's start", spanWith(three, 2, 1, 3), 13, flowed},
        {"negative anchor offset takes the run's start", spanWith(three, 2, 1, -1), 13, flowed},
        {"no run matches: first segment of the anchor's line", spanWith(three, 2, 7, 3), 7, flowed},
        {"no run or line matches", spanWith(three, 5, 0, 3), 0, flowed},
        {"negative line with no match", spanWith(three, -1, 0, 3), 0, flowed},
        {"no segments: the span's own text", spanWith({}, 0, 0, 3), 0, QStringLiteral("own text")},
        {"a line broken after a hyphen runs on",
         spanWith({segment(0, 0, 0, QStringLiteral("platform-")),
                   segment(1, 0, 0, QStringLiteral("independent code"))},
                  1, 0, 2),
         11, QStringLiteral("platform-independent code")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureReconstructor::FlowedSpan result =
            CaptureReconstructor::_flowVisualSpan(c.span);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.offset, c.offset);
    }
}
