/*
 * Checks how buildCursorVisualSpan gathers the rows of text around the pointer into one span, and
 * how cursorUTF16Offset picks a character within a run. The tests lay out made-up lines in pixels
 * from the top-left, and the helpers turn them into fractions with a bottom-left origin, the form
 * both calls take. Lines and pointer must be scaled by the same W and H, or the pointer lands on
 * another row. The result is a variant map whose lineIndices tell which rows joined, from top to
 * bottom.
 */
#include "capture_native/host/capture/capture_engine/visual_span.h"

#include <gtest/gtest.h>

using namespace tarvelo::host;

namespace {

constexpr int W = 1000, H = 1000;

// The vertical axis is flipped, so the rectangle's y is its lower edge: box(100, 100, 200, 20)
// gives x 0.1, y 1 - 120/1000 = 0.88, width 0.2 and height 0.02.
QRectF box(double left, double top, double width, double height) {
    return {left / W, 1.0 - (top + height) / H, width / W, height / H};
}

// A line of one run; its characters share its width evenly, spaces have no box. Pixels,
// top-left origin; `pt` defaults to the pixel height.
VisualLineInfo makeLine(qint64 index, const QString& text, double left, double top, double width,
                        double height, double pt = -1) {
    VisualLineInfo line;
    line.index = index;
    line.text = text;
    line.box = box(left, top, width, height);
    line.estimatedTextHeightPx = height;
    line.estimatedTextHeightPt = pt < 0 ? height : pt;
    // The divisor is at least 1, so empty text gives a line without glyphs, not a division by
    // zero.
    const double glyphWidth = width / std::max<qsizetype>(1, text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool space = text.at(i).isSpace();
        line.glyphs.push_back(
            {i, i + 1, space ? QRectF() : box(left + i * glyphWidth, top, glyphWidth, height),
             space, 1.0});
    }
    line.runs.push_back(
        {index, 0, 0, text.size(), text, line.box, height, line.estimatedTextHeightPt});
    return line;
}

// Splits the line into runs at the given code-unit offsets, each boxed by its glyphs.
VisualLineInfo withRuns(VisualLineInfo line, std::vector<qint64> cuts) {
    line.runs.clear();
    // Adding 0 and the text length turns cuts into run borders: {6} on 16 characters becomes {0,
    // 6, 16}, so runs [0, 6) and [6, 16). Cuts must rise and stay below the text length, because
    // each run's first glyph is read without a bounds check.
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(line.text.size());
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        QRectF united = line.glyphs[cuts[i]].box;
        for (qint64 g = cuts[i]; g < cuts[i + 1]; ++g) {
            // Spaces have an empty box, so a trailing space adds no width to its run.
            if (!line.glyphs[g].box.isEmpty())
                united = united.united(line.glyphs[g].box);
        }
        line.runs.push_back({line.index, qint64(i), cuts[i], cuts[i + 1],
                             line.text.mid(cuts[i], cuts[i + 1] - cuts[i]), united,
                             line.estimatedTextHeightPx, line.estimatedTextHeightPt});
    }
    return line;
}

// The pointer at a pixel, as fractions with the origin at the bottom-left.
std::pair<double, double> at(double x, double y) {
    return {x / W, 1.0 - y / H};
}

// A missing span becomes a map holding just "none", so later lookups compare an invalid QVariant
// instead of reading an empty optional.
QVariantMap span(const std::vector<VisualLineInfo>& lines, double x, double y) {
    const auto [cx, cy] = at(x, y);
    return buildCursorVisualSpan(lines, W, H, cx, cy).value_or(QVariantMap{{"none", true}});
}

QVariantList indices(std::initializer_list<qint64> values) {
    QVariantList list;
    for (const qint64 v : values)
        list.append(QVariant::fromValue<qint64>(v));
    return list;
}

} // namespace

TEST(VisualSpan, NoLinesNoSpan) {
    EXPECT_FALSE(buildCursorVisualSpan({}, W, H, 0.5, 0.5).has_value());
}

TEST(VisualSpan, OneLineIsAWholeSpanOfItsRun) {
    const QVariantMap result = span({makeLine(0, QStringLiteral("alone"), 100, 100, 200, 20)}, 600,
                                    900); // far away: still the nearest line
    EXPECT_EQ(result.value("schemaVersion"), QVariant::fromValue<qint64>(1));
    EXPECT_EQ(result.value("text"), QStringLiteral("alone"));
    EXPECT_EQ(result.value("lineIndices"), indices({0}));
    const QVariantMap anchor = result.value("anchor").toMap();
    EXPECT_EQ(anchor.value("position"), QStringLiteral("whole"));
    EXPECT_EQ(anchor.value("utf16Offset"), QVariant::fromValue<qint64>(4)); // the last glyph
    EXPECT_EQ(anchor.value("lineHeightPx"), 20.0);
    EXPECT_EQ(result.value("segments").toList().size(), 1);
    const QVariantMap tuning = result.value("tuning").toMap();
    EXPECT_EQ(tuning.value("fontToleranceRatio"), 0.1);
    EXPECT_EQ(tuning.value("minimumLineCadenceTolerancePx"), 8.0);
    // A lone line has no neighbour to measure a step from, so the key is absent, not zero.
    EXPECT_FALSE(tuning.contains("lineCadenceReferencePx"));
}

TEST(VisualSpan, ParagraphIsReadTopToBottomWhateverTheLineOrder) {
    const QStringList texts{
        QStringLiteral("The morning was cold and the streets were quiet as we walked"),
        QStringLiteral("towards the old market, where the traders were setting out"),
        QStringLiteral("their fruit and vegetables under striped awnings before the"),
        QStringLiteral("first customers arrived with baskets and long shopping lists"),
        QStringLiteral("that their families had written the evening before at home."),
    };
    // Listed out of order: positions 3, 0, 4, 1, 2 from the top.
    const int rows[] = {3, 0, 4, 1, 2};
    std::vector<VisualLineInfo> lines;
    for (int i = 0; i < 5; ++i)
        lines.push_back(makeLine(i, texts[rows[i]], 100, 100 + 24 * rows[i], 600, 20));
    const QVariantMap result = span(lines, 300, 100 + 24 * 2 + 10);
    EXPECT_EQ(result.value("text"), texts.join('\n'));
    EXPECT_EQ(result.value("lineIndices"), indices({1, 3, 4, 0, 2}));
    EXPECT_EQ(result.value("anchor").toMap().value("lineIndex"), QVariant::fromValue<qint64>(4));
    EXPECT_NEAR(result.value("tuning").toMap().value("lineCadenceReferencePx").toDouble(), 24,
                1e-9);
    EXPECT_EQ(result.value("detectedLanguage"), QStringLiteral("en"));
    EXPECT_GT(result.value("detectedLanguageConfidence").toDouble(), 0.5);
}

// The anchor line has 16 characters over 340 px, 21.25 px each, so x 150 falls on character 2, x
// 260 on character 7 and x 400 on character 14. A cut at 6 puts characters 2 and 14 in the first
// and last run; cuts at 6 and 12 put character 7 in the middle one.
TEST(VisualSpan, AnchorPositionDecidesTheSidesThatGrow) {
    const QString text = QStringLiteral("aaaaa bbbbb ccccc");
    const auto lines = [&](std::vector<qint64> cuts) {
        return std::vector<VisualLineInfo>{
            makeLine(0, QStringLiteral("row above the anchor"), 100, 76, 340, 20),
            withRuns(makeLine(1, text, 100, 100, 340, 20), cuts),
            makeLine(2, QStringLiteral("row below the anchor"), 100, 124, 340, 20)};
    };
    struct Case {
        const char* name;
        std::vector<qint64> cuts;
        double x;
        QString position;
        QVariantList lineIndices;
    };
    const Case cases[] = {
        {"one run: whole", {}, 150, "whole", indices({0, 1, 2})},
        {"first of two: left, rows above", {6}, 150, "left", indices({0, 1})},
        {"last of two: right, rows below", {6}, 400, "right", indices({1, 2})},
        {"middle of three: alone", {6, 12}, 260, "middle", indices({1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap result = span(lines(c.cuts), c.x, 110);
        EXPECT_EQ(result.value("anchor").toMap().value("position"), c.position);
        EXPECT_EQ(result.value("lineIndices"), c.lineIndices);
    }
}

TEST(VisualSpan, GrowthStopsAtRowsThatBreakTheBlock) {
    const auto anchorLine = [] {
        return makeLine(0, QStringLiteral("anchor line"), 100, 500, 400, 20);
    };
    struct Case {
        const char* name;
        std::vector<VisualLineInfo> others;
        QVariantList lineIndices;
    };
    // Rows are equally high, so a step is the difference of their tops. A step of 44 px (2.2
    // heights) joins, one of 60 px (3 heights) does not. The 12 pt and 16 pt rows keep the 20 px
    // height and a 24 px step, so the point size alone decides. The other column starts 100 px
    // right of the anchor's end, and the overlapping row is 9 px down, under half of 20.
    const Case cases[] = {
        // Cadence 24 (the row below); 34 above deviates by 10 > max(8, 0.35 x 24).
        {"off the cadence",
         {makeLine(1, QStringLiteral("row above"), 100, 466, 400, 20),
          makeLine(2, QStringLiteral("row below"), 100, 524, 400, 20)},
         indices({0, 2})},
        // Pages set at a line spacing of 1.6 step more than twice the letters' height.
        {"a loose line spacing keeps its rows",
         {makeLine(1, QStringLiteral("row above"), 100, 456, 400, 20),
          makeLine(2, QStringLiteral("row below"), 100, 544, 400, 20)},
         indices({1, 0, 2})},
        {"a blank line's step apart breaks",
         {makeLine(1, QStringLiteral("row below"), 100, 560, 400, 20)},
         indices({0})},
        {"a 12 pt row next to a 20 pt anchor is too small",
         {makeLine(1, QStringLiteral("row above"), 100, 476, 400, 20, 12)},
         indices({0})},
        {"a 16 pt row next to a 20 pt anchor passes",
         {makeLine(1, QStringLiteral("row above"), 100, 476, 400, 20, 16)},
         indices({1, 0})},
        {"a neighbouring column is never taken",
         {makeLine(1, QStringLiteral("other column"), 600, 476, 300, 20)},
         indices({0})},
        {"rows closer than half a line are one row",
         {makeLine(1, QStringLiteral("overlapping"), 100, 509, 400, 20)},
         indices({0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VisualLineInfo> lines{anchorLine()};
        lines.insert(lines.end(), c.others.begin(), c.others.end());
        // y 510 is the middle of the anchor, which stays the anchor even where the overlapping
        // row, 509 to 529, also covers the pointer.
        EXPECT_EQ(span(lines, 200, 510).value("lineIndices"), c.lineIndices);
    }
}

TEST(VisualSpan, FirstRowBoundToARowBeyondItIsRefused) {
    // Rows 12 px high: the first row above is 20 px away and 12 px below another row, so it
    // belongs with that one; the farther row (32 px) is past the 1.8 x 12 row-gap limit.
    const std::vector<VisualLineInfo> lines{
        makeLine(0, QStringLiteral("anchor"), 100, 500, 300, 12),
        makeLine(1, QStringLiteral("first above"), 100, 480, 300, 12),
        makeLine(2, QStringLiteral("second above"), 100, 468, 300, 12)};
    EXPECT_EQ(span(lines, 200, 506).value("lineIndices"), indices({0}));
}

TEST(VisualSpan, CharacterUnderThePointer) {
    // Each character gets 10 px, but the trailing spaces have no box, which is why a pointer far
    // to the right still yields 1.
    VisualLineInfo line = makeLine(0, QStringLiteral("ab  "), 0, 100, 40, 20);
    const VisualTextRun& run = line.runs.front();
    const auto offsetAt = [&](double x) {
        const auto [cx, cy] = at(x, 110);
        return cursorUTF16Offset(line, run, W, H, cx, cy);
    };
    // Glyphs 0..10 and 10..20 px: at 12 px the second scores 3, the first 27.
    EXPECT_EQ(offsetAt(12), 1);
    EXPECT_EQ(offsetAt(300), 1); // right of the last glyph: the last glyph
    EXPECT_EQ(offsetAt(2), 0);
    // Moving the start to 2 leaves a run of two spaces. With no boxed glyph to choose from, the
    // result is the run's own start.
    VisualTextRun spaces = run;
    spaces.utf16Start = 2;
    EXPECT_EQ(cursorUTF16Offset(line, spaces, W, H, 0.5, 0.5), 2);
}
