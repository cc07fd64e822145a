/*
 * Checks the geometry and text helpers beneath the capture result, each on hand-made boxes instead
 * of a whole snapshot. Recognised word runs become tokens, a pointer is matched to a line and then
 * to a token, first by a hit and otherwise by the nearest within reach, and edge punctuation is
 * stripped from the text found. Lines and tokens are passed as lists and answered by index or by
 * value, so the order of the fixtures matters wherever a tie is tested.
 */
#include "tarvelo_capture_core/src/reconstructor.h"
#include "tarvelo_capture_core/src/surface_unit.h"
#include "tarvelo_capture_core/src/tokenizer.h"

#include <gtest/gtest.h>

using namespace tarvelo::capture_core;

namespace {

// The text stays empty because the line lookups under test are given nothing but boxes to go by.
OcrLine lineWithBox(const NormRect& box) {
    OcrLine line;
    line.box = box;
    return line;
}

OcrWordRun run(int start, int end, const NormRect& box = {}) {
    OcrWordRun r;
    r.range = {start, end};
    r.box = box;
    return r;
}

OcrToken token(const QString& text, int line, int start, const NormRect& box) {
    return {text, line, start, box};
}

QString describe(const std::optional<OcrToken>& t) {
    return t ? t->text : QStringLiteral("none");
}

} // namespace

// The text has 14 UTF-16 units, with the dash at 3, the dots at 5–7, the digit at 9 and "xyz" at
// 11–13. Ranges are half-open, so 11–14 is valid and 11–15 is dropped as a whole, not cut to fit.
TEST(Tokens, RunsBecomeTokensOnlyWithAValidRangeAndAWordCharacter) {
    const QString text = QStringLiteral("ab — ... 3 xyz");
    struct Case {
        const char* name;
        OcrWordRun run;
        QString token; // empty: no token
    };
    const Case cases[] = {
        {"plain word", run(0, 2), QStringLiteral("ab")},
        {"empty range", run(3, 3), QString()},
        {"reversed range", run(2, 0), QString()},
        {"negative start", run(-1, 2), QString()},
        {"end beyond the text", run(11, 15), QString()},
        {"dash only", run(3, 4), QString()},
        {"dots only", run(5, 8), QString()},
        {"a number counts", run(9, 10), QStringLiteral("3")},
        {"range reaching the end", run(11, 14), QStringLiteral("xyz")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Line number 4 is arbitrary; it shows that the token takes over the number passed in.
        const QList<OcrToken> tokens = Tokenizer::_nativeTokensForLine(text, 4, {c.run});
        if (c.token.isEmpty()) {
            EXPECT_TRUE(tokens.isEmpty());
        } else {
            // ASSERT leaves the test here, because indexing an empty list on the next line would
            // be invalid.
            ASSERT_EQ(tokens.size(), 1);
            EXPECT_EQ(tokens[0].text, c.token);
            EXPECT_EQ(tokens[0].line, 4);
            EXPECT_EQ(tokens[0].start, c.run.range.start);
        }
    }
    // The runs are passed out of order and must come back sorted by their start: 0, 9, 11.
    const QList<OcrToken> sorted =
        Tokenizer::_nativeTokensForLine(text, 0, {run(11, 14), run(0, 2), run(9, 10)});
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0].text + sorted[1].text + sorted[2].text, QStringLiteral("ab3xyz"));
    EXPECT_EQ(sorted[0].debugText(),
              QStringLiteral("OcrToken(\"ab\", line: 0, NormRect(x: 0, y: 0, w: 0, h: 0))"));
}

TEST(HitTest, LineUnderThePointerPrefersExactHitsThenSlackThenNearest) {
    const NormRect box{0.2, 0.5, 0.4, 0.02}; // x 0.2–0.6, y 0.5–0.52
    struct Case {
        const char* name;
        NormPoint point;
        std::optional<int> hit;
        std::optional<int> nearest;
    };
    // These points bracket the limits without fixing them: the slack accepts 0.005 and refuses
    // 0.009, and the nearest line is found at 0.05 but not at 0.07. A change of either limit
    // inside its bracket goes unnoticed here.
    const Case cases[] = {
        {"inside", {0.4, 0.51}, 0, 0},
        {"on the left edge", {0.2, 0.51}, 0, 0},
        {"0.005 left of the box: slack hit", {0.195, 0.51}, 0, 0},
        {"0.005 above the box: slack hit", {0.4, 0.525}, 0, 0},
        {"0.009 left of the box: no hit, nearest line", {0.191, 0.51}, std::nullopt, 0},
        {"0.05 below the box: only nearest", {0.4, 0.45}, std::nullopt, 0},
        {"0.07 right of the box: nothing", {0.67, 0.51}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<OcrLine> lines = {lineWithBox(box)};
        EXPECT_EQ(CaptureReconstructor::_lineIndexAt(c.point, lines), c.hit);
        EXPECT_EQ(CaptureReconstructor::_nearestLineIndex(c.point, lines), c.nearest);
    }
}

TEST(HitTest, OverlappingLinesGoToTheNearestCentreAndExactBeatsSlack) {
    const QList<OcrLine> overlapping = {lineWithBox({0.1, 0.50, 0.5, 0.04}),
                                        lineWithBox({0.1, 0.53, 0.5, 0.04})};
    // The point is inside both boxes. It is 0.012 from the first centre at 0.52 and 0.018 from the
    // second at 0.55, so the first wins.
    EXPECT_EQ(CaptureReconstructor::_lineIndexAt({0.3, 0.532}, overlapping), 0);
    EXPECT_EQ(CaptureReconstructor::_lineIndexAt({0.3, 0.545}, overlapping), 1);

    // The point is a slack hit on line 0 with a nearer centre, and an exact hit on line 1.
    const QList<OcrLine> mixed = {lineWithBox({0.1, 0.50, 0.5, 0.02}),
                                  lineWithBox({0.1, 0.525, 0.5, 0.10})};
    EXPECT_EQ(CaptureReconstructor::_lineIndexAt({0.3, 0.526}, mixed), 1);

    // With identical boxes the earlier index wins, both for a hit and for the nearest line, which
    // keeps the answer stable.
    const QList<OcrLine> twins = {lineWithBox({0.1, 0.5, 0.5, 0.02}),
                                  lineWithBox({0.1, 0.5, 0.5, 0.02})};
    EXPECT_EQ(CaptureReconstructor::_lineIndexAt({0.3, 0.51}, twins), 0);
    EXPECT_EQ(CaptureReconstructor::_nearestLineIndex({0.3, 0.45}, twins), 0);
}

TEST(HitTest, TokenUnderThePointerAndTheNearestToken) {
    // Two words 0.02 apart on line 0, one word on line 1.
    const QList<OcrToken> tokens = {
        token(QStringLiteral("left"), 0, 0, {0.10, 0.50, 0.10, 0.02}),
        token(QStringLiteral("right"), 0, 5, {0.22, 0.50, 0.10, 0.02}),
        token(QStringLiteral("below"), 1, 0, {0.10, 0.46, 0.10, 0.02}),
    };
    struct Case {
        const char* name;
        NormPoint point;
        std::optional<int> line;
        QString at;
        QString nearest;
    };
    // At x 0.207 the gap is 0.007 to "left" and 0.013 to "right": too far for a hit, so the
    // nearest lookup decides. A given line number excludes tokens of other lines even when the
    // pointer is inside one, as at (0.15, 0.47) over "below"; without a number every token
    // competes.
    const Case cases[] = {
        {"inside the left word", {0.15, 0.51}, 0, "left", "left"},
        {"just inside the slack of the right word", {0.218, 0.51}, 0, "right", "right"},
        {"in the gap, nearer the left word", {0.207, 0.51}, 0, "none", "left"},
        {"below the line's words, the line given", {0.15, 0.47}, 0, "none", "left"},
        {"below the line's words, all tokens", {0.15, 0.47}, std::nullopt, "below", "below"},
        {"far from every word", {0.8, 0.9}, std::nullopt, "none", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(CaptureReconstructor::_tokenAt(c.point, tokens, c.line)), c.at);
        EXPECT_EQ(describe(CaptureReconstructor::_nearestToken(c.point, tokens, c.line)),
                  c.nearest);
    }
}

TEST(HitTest, EqualDistancesGoToTheLowerScoreThenTheEarlierToken) {
    // Binary fractions, so both distances are exactly 1/64: the point lies that far right of a
    // narrow word and left of a wide one, and the narrow word scores lower.
    const QList<OcrToken> tokens = {
        token(QStringLiteral("wide"), 0, 6, {0.21875, 0.5, 0.25, 0.03125}),
        token(QStringLiteral("narrow"), 0, 0, {0.125, 0.5, 0.0625, 0.03125}),
    };
    const NormPoint between{0.203125, 0.515625};
    // Exact equality is the precondition for the next check; if the distances differed at all, the
    // tie rule would not be reached.
    EXPECT_EQ(CaptureReconstructor::_normalizedDistance(between, tokens[0].box),
              CaptureReconstructor::_normalizedDistance(between, tokens[1].box));
    EXPECT_EQ(describe(CaptureReconstructor::_nearestToken(between, tokens, 0)),
              QStringLiteral("narrow"));
    const QList<OcrToken> same = {token(QStringLiteral("first"), 0, 0, {0.25, 0.50, 0.04, 0.02}),
                                  token(QStringLiteral("second"), 0, 0, {0.25, 0.50, 0.04, 0.02})};
    EXPECT_EQ(describe(CaptureReconstructor::_tokenAt({0.27, 0.51}, same, 0)),
              QStringLiteral("first"));
    // At x 0.3 the point is 0.01 right of both boxes, which end at 0.29, so this tie is settled
    // outside the boxes and the one before it inside.
    EXPECT_EQ(describe(CaptureReconstructor::_nearestToken({0.3, 0.51}, same, 0)),
              QStringLiteral("first"));
}

TEST(HitTest, DistanceAndScoreFollowTheBoxEdges) {
    const NormRect box{0.2, 0.5, 0.4, 0.02};
    EXPECT_DOUBLE_EQ(CaptureReconstructor::_normalizedDistance({0.3, 0.51}, box), 0);
    // The point is 0.03 left of the box and 0.04 above its top edge 0.52, which gives the
    // straight-line distance 0.05.
    EXPECT_NEAR(CaptureReconstructor::_normalizedDistance({0.17, 0.56}, box), 0.05, 1e-12);
    const OcrToken t = token(QStringLiteral("w"), 0, 0, box);
    // The point is inside the box, 0.1 from its centre x 0.4, and scores 0.12. The next one is 0.1
    // left of the box, 0.02 above it and 0.3 from the centre, and scores 1.2; lower is better. The
    // final 0.02 is the same in both, so it does not depend on the point.
    EXPECT_NEAR(CaptureReconstructor::_tokenHitScore(t, {0.3, 0.51}), 0.1 + 0.02, 1e-12);
    EXPECT_NEAR(CaptureReconstructor::_tokenHitScore(t, {0.1, 0.54}), 0.8 + 0.08 + 0.3 + 0.02,
                1e-12);
}

TEST(SurfaceUnit, EdgePunctuationGoesInnerPunctuationStays) {
    struct Case {
        QString text;
        QString unit;
    };
    // Stripping stops at the first letter or digit from either end, and text without one becomes
    // empty. The emoji and the bold mathematical letters take two UTF-16 units each, so the check
    // must go by code point: half a surrogate pair is neither a letter nor a digit.
    const Case cases[] = {
        {QStringLiteral("«Hello,»"), QStringLiteral("Hello")},
        {QStringLiteral("rock'n'roll"), QStringLiteral("rock'n'roll")},
        {QStringLiteral("“well-known”."), QStringLiteral("well-known")},
        {QStringLiteral("—"), QString()},
        {QStringLiteral("(3)"), QStringLiteral("3")},
        {QStringLiteral("😀naïve😀"), QStringLiteral("naïve")},
        {QStringLiteral("𝐀𝐁!"), QStringLiteral("𝐀𝐁")},
        {QStringLiteral("「東京」"), QStringLiteral("東京")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(surfaceUnit(c.text), c.unit);
    }
}

TEST(HanText, CountsAndRunsGoByCodeUnit) {
    EXPECT_EQ(Tokenizer::hanCharCount(QStringLiteral("漢字abc")), 2);
    EXPECT_EQ(Tokenizer::hanCharCount(QStringLiteral("𠀀")), 0) << "outside the BMP never counts";
    // Empty text needs this explicit answer, since a plain "every character is Han" test would be
    // true for it.
    EXPECT_FALSE(Tokenizer::isHanRun(QString()));
    EXPECT_TRUE(Tokenizer::isHanRun(QStringLiteral("漢字")));
    EXPECT_FALSE(Tokenizer::isHanRun(QStringLiteral("漢a")));
}
