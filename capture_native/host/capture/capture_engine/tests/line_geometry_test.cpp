/*
 * Checks the steps that turn a recognised line into runs of text of one font size. glyphMetrics
 * gives an entry per character, splitSharedGlyphBoxes divides a box that several glyphs share,
 * visualAtoms joins the glyphs between spaces, and segmentFontRuns joins those atoms until a wide
 * gap or a change of size. The fake lines hold boxes as fractions of the image, so the image's
 * size is passed along to get heights and gaps back in pixels. Ranges count UTF-16 units and
 * exclude their end.
 */
#include "capture_native/host/capture/capture_engine/glyph_metrics.h"
#include "capture_native/host/capture/capture_engine/median.h"
#include "capture_native/host/capture/capture_engine/visual_runs.h"
#include "fake_lines.h"

#include <gtest/gtest.h>

using namespace tarvelo::host;
using namespace tarvelo::host::testing;

namespace {

std::string rangesOf(const std::vector<VisualTextRun>& runs) {
    std::string out;
    for (const VisualTextRun& run : runs)
        out += "[" + std::to_string(run.utf16Start) + "," + std::to_string(run.utf16End) + ")";
    return out;
}

void expectBox(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

} // namespace

TEST(GlyphMetrics, OneGlyphPerCharacterWithItsUnitsBoxAndWeight) {
    // "e" + combining acute is one character of two units; the emoji is two units.
    const QString text = QStringLiteral("e\u0301😀 \uFF21\uAC00\u303F");
    const QRectF box(0.1, 0.2, 0.05, 0.1);
    const auto line = fakeLine(text, {box, box, std::nullopt, box, box, box});
    const std::vector<GlyphMetric> glyphs = glyphMetrics(line);
    ASSERT_EQ(glyphs.size(), 6u);
    struct Expected {
        qint64 start, end;
        bool whitespace;
        double weight;
        bool boxed;
    };
    // Offsets advance by UTF-16 units, so the third character, the space, starts at 4. The
    // fullwidth letter U+FF21 and the Hangul syllable U+AC00 weigh 2; the emoji weighs 1, and so
    // does U+303F, although it sits among the CJK symbols.
    const Expected expected[] = {{0, 2, false, 1.0, true}, {2, 4, false, 1.0, true},
                                 {4, 5, true, 1.0, false}, {5, 6, false, 2.0, true},
                                 {6, 7, false, 2.0, true}, {7, 8, false, 1.0, true}};
    for (size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(glyphs[i].utf16Start, expected[i].start);
        EXPECT_EQ(glyphs[i].utf16End, expected[i].end);
        EXPECT_EQ(glyphs[i].isWhitespace, expected[i].whitespace);
        EXPECT_EQ(glyphs[i].widthWeight, expected[i].weight);
        EXPECT_EQ(!glyphs[i].box.isEmpty(), expected[i].boxed);
    }
    EXPECT_EQ(glyphs[2].box, QRectF(0, 0, 0, 0));
    // Empty text counts as all whitespace. The ideographic space U+3000 is whitespace, but the
    // zero width space U+200B is not, despite its name.
    EXPECT_TRUE(isAllWhitespace(QStringView()));
    EXPECT_TRUE(isAllWhitespace(u"\u3000"));
    EXPECT_FALSE(isAllWhitespace(u"\u200B"));
}

TEST(SplitSharedGlyphBoxes, SharedBoxIsTiledByWeight) {
    const auto glyph = [](qint64 start, QRectF box, double weight = 1.0, bool space = false) {
        return GlyphMetric{start, start + 1, box, space, weight};
    };
    const QRectF shared(0.1, 0.5, 0.3, 0.1);
    struct Case {
        const char* name;
        std::vector<GlyphMetric> glyphs;
        std::vector<QRectF> expected;
    };
    // In the first case the weights add up to 4, so the box of width 0.3 gives 0.075 to a weight
    // of 1 and 0.15 to a weight of 2, laid from left to right. In the fourth the boxes share their
    // left edge and width but differ vertically: they still form a group, and both parts take the
    // y and height of the first box. Empty boxes also have equal extents, yet are not divided.
    const Case cases[] = {
        {"weights 1, 2, 1",
         {glyph(0, shared), glyph(1, shared, 2.0), glyph(2, shared)},
         {QRectF(0.1, 0.5, 0.075, 0.1), QRectF(0.175, 0.5, 0.15, 0.1),
          QRectF(0.325, 0.5, 0.075, 0.1)}},
        {"a whitespace glyph ends the group",
         {glyph(0, shared), glyph(1, shared, 1.0, true), glyph(2, shared)},
         {shared, shared, shared}},
        {"left edges 1e-6 apart are not a group",
         {glyph(0, shared), glyph(1, shared.translated(1e-6, 0))},
         {shared, shared.translated(1e-6, 0)}},
        {"only the horizontal extent is compared",
         {glyph(0, QRectF(0.1, 0.5, 0.2, 0.1)), glyph(1, QRectF(0.1, 0.2, 0.2, 0.4))},
         {QRectF(0.1, 0.5, 0.1, 0.1), QRectF(0.2, 0.5, 0.1, 0.1)}},
        {"empty boxes are left alone",
         {glyph(0, QRectF()), glyph(1, QRectF())},
         {QRectF(), QRectF()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<GlyphMetric> original = c.glyphs;
        const std::vector<GlyphMetric> split = splitSharedGlyphBoxes(c.glyphs);
        ASSERT_EQ(split.size(), c.expected.size());
        for (size_t i = 0; i < split.size(); ++i) {
            SCOPED_TRACE(i);
            expectBox(split[i].box, c.expected[i]);
            EXPECT_EQ(c.glyphs[i].box, original[i].box);
        }
    }
}

TEST(VisualRuns, AtomsOfAWordSpacedLineFormOneRun) {
    constexpr int W = 1000, H = 100;
    const auto line = evenLine(QStringLiteral("ab cd"), 100, 40, 8, 20, W, H);
    const auto glyphs = glyphMetrics(line);
    const auto atoms = visualAtoms(line, glyphs, H, 2.0);
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[0].text, QStringLiteral("ab"));
    EXPECT_EQ(atoms[1].utf16Start, 3);
    EXPECT_EQ(atoms[1].utf16End, 5);
    EXPECT_NEAR(atoms[0].fontHeightPx, 20, 1e-9);
    // The last argument of visualAtoms is the scale, in pixels per point: 20 px / 2.0 = 10 pt.
    EXPECT_NEAR(atoms[0].fontHeightPt, 10, 1e-9);

    // The first atom ends at 116 px and the second starts at 124, a gap small enough to join them.
    // The run's text takes in the space between them, although neither atom holds it.
    const auto runs = segmentFontRuns(line, 3, W, H, glyphs, line.box(), 20, 2.0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, QStringLiteral("ab cd"));
    EXPECT_EQ(runs[0].lineIndex, 3);
    EXPECT_EQ(runs[0].runIndex, 0);
    expectBox(runs[0].box, atoms[0].box.united(atoms[1].box));
}

TEST(VisualRuns, RunsBreakAtWideGapsAndFontChanges) {
    constexpr int W = 1000, H = 100;
    // Atoms "ab" and "cd" of 4 px glyphs; `gap` px between them; heights in px (scale 1).
    const auto twoAtoms = [&](double gap, double firstHeight, double secondHeight) {
        return fakeLine(QStringLiteral("ab cd"),
                        {normalised(100, 40, 4, firstHeight, W, H),
                         normalised(104, 40, 4, firstHeight, W, H), std::nullopt,
                         normalised(108 + gap, 40, 4, secondHeight, W, H),
                         normalised(112 + gap, 40, 4, secondHeight, W, H)},
                        normalised(100, 40, 16 + gap, 20, W, H));
    };
    struct Case {
        const char* name;
        double gap, firstHeight, secondHeight;
        std::string expected;
    };
    // Line 20 px high, median glyph width 4 px: gap limit max(16, 30) = 30 px.
    const Case cases[] = {
        {"10 px gap stays", 10, 20, 20, "[0,5)"},
        {"31 px gap breaks", 31, 20, 20, "[0,2)[3,5)"},
        {"12 pt after 18 pt breaks", 0, 18, 12, "[0,2)[3,5)"},
        {"13 pt after 14 pt stays", 0, 14, 13, "[0,5)"},
        {"overlapping atoms have no gap", -20, 20, 20, "[0,5)"},
    };
    // The second atom starts at 108 + gap. The two size cases have no gap, so size alone decides:
    // 18 to 12 breaks the run, 14 to 13 does not. With -20 the second atom covers 88 to 96, before
    // the first one, and the negative distance causes no break.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = twoAtoms(c.gap, c.firstHeight, c.secondHeight);
        const auto runs = segmentFontRuns(line, 0, W, H, glyphMetrics(line), line.box(), 20, 1.0);
        EXPECT_EQ(rangesOf(runs), c.expected);
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].runIndex, qint64(i));
    }
}

TEST(VisualRuns, FontSizeIsTheMedianOfTheRunsAtoms) {
    constexpr int W = 1000, H = 100;
    const auto line =
        fakeLine(QStringLiteral("a b c"),
                 {normalised(100, 40, 4, 14, W, H), std::nullopt, normalised(110, 40, 4, 15, W, H),
                  std::nullopt, normalised(120, 40, 4, 16, W, H)},
                 normalised(100, 40, 24, 17, W, H));
    // The atoms are 14, 15 and 16 px high, steps too small to break the run, with gaps of 6 px.
    // The run takes their median, 15, and not the line's height of 17.
    const auto runs = segmentFontRuns(line, 0, W, H, glyphMetrics(line), line.box(), 17, 1.0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].fontHeightPx, 15, 1e-9);
    EXPECT_EQ(median({}), std::nullopt);
    // The input need not be sorted: in order it is 1, 2, 3, 10, and an even count gives the mean
    // of the middle two. An empty list has no median, which is kept distinct from 0.
    EXPECT_EQ(median({3, 1, 2, 10}), 2.5);
}

TEST(VisualRuns, ALineWithoutAtomsIsOneRunOverAllOfIt) {
    constexpr int W = 1000, H = 100;
    const QRectF lineBox = normalised(10, 10, 200, 20, W, H);
    struct Case {
        const char* name;
        tarvelo::platform::FakeRecognizedLine line;
    };
    const Case cases[] = {
        {"all whitespace", fakeLine(QStringLiteral("   "), {}, lineBox)},
        {"no glyph has a box", fakeLine(QStringLiteral("ab cd"), {}, lineBox)},
        {"empty text", fakeLine(QString(), {}, lineBox)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no atoms to measure, the font height is the line height passed in, 20. The scale of
        // 0 cannot divide it, so the height in points equals the one in pixels. Even empty text
        // yields a run, with the range [0,0).
        const auto runs = segmentFontRuns(c.line, 2, W, H, glyphMetrics(c.line), lineBox, 20, 0.0);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].utf16Start, 0);
        EXPECT_EQ(runs[0].utf16End, c.line.text().size());
        EXPECT_EQ(runs[0].text, c.line.text());
        EXPECT_EQ(runs[0].box, lineBox);
        EXPECT_EQ(runs[0].fontHeightPx, 20);
        EXPECT_EQ(runs[0].fontHeightPt, 20);
    }
}

TEST(VisualRuns, AtomTakesTheRecognisersRangeBoxElseTheGlyphUnion) {
    constexpr int W = 1000, H = 100;
    auto line = evenLine(QStringLiteral("ab cd 字字"), 100, 40, 8, 20, W, H);
    // This box runs from 95 to 115 px while the glyphs of "ab" cover 100 to 116, so the result
    // shows which source was used. The nullopt for "cd" forces the fallback to glyphs 3 and 4;
    // glyph 2 is the space.
    const QRectF wide = normalised(95, 38, 20, 24, W, H);
    line.setRangeBox(0, 2, wide);
    line.setRangeBox(3, 5, std::nullopt);
    const auto glyphs = glyphMetrics(line);
    const auto atoms = visualAtoms(line, glyphs, H, 1.0);
    ASSERT_EQ(atoms.size(), 3u);
    expectBox(atoms[0].box, wide);
    expectBox(atoms[1].box, glyphs[3].box.united(glyphs[4].box));
    // Chinese without spaces is one atom, however the glyphs are spread.
    EXPECT_EQ(atoms[2].text, QStringLiteral("字字"));
}
