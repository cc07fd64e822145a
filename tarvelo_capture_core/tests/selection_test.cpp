#include "tarvelo_capture_core/src/reconstructor.h"
#include "tarvelo_capture_core/src/tokenizer.h"

#include <gtest/gtest.h>

using namespace tarvelo::capture_core;

namespace {

OcrLine readLine(const QString& text, const NormRect& box, double confidence = 1.0) {
    OcrLine l;
    l.text = text;
    l.box = box;
    l.confidence = confidence;
    return l;
}

// A rectangle spanning the horizontal centres of characters first … last of a line whose
// characters are `width` wide from x = 0, and every line centre between y 0 and 1.
NormRect charsRect(int first, int last, double width) {
    return {first * width + 0.1 * width, 0, (last - first) * width + 0.8 * width, 1};
}

QString boxesText(const std::optional<QList<NormRect>>& boxes) {
    if (!boxes)
        return QStringLiteral("none");
    QStringList parts;
    for (const NormRect& b : *boxes)
        parts.append(QStringLiteral("%1+%2").arg(b.x).arg(b.width));
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(Selection, LinesInsideNeedTheirCentreInsideAndAStrictOverlap) {
    const NormRect rect{0.2, 0.4, 0.3, 0.2}; // x 0.2–0.5, y 0.4–0.6
    struct Case {
        const char* name;
        NormRect line;
        bool inside;
    };
    const Case cases[] = {
        {"centre inside", {0.1, 0.49, 0.6, 0.02}, true},
        {"centre on the bottom edge", {0.1, 0.39, 0.6, 0.02}, true},
        {"centre on the top edge", {0.1, 0.59, 0.6, 0.02}, true},
        {"centre above", {0.1, 0.6, 0.6, 0.02}, false},
        {"touches the left edge only", {0.0, 0.49, 0.2, 0.02}, false},
        {"touches the right edge only", {0.5, 0.49, 0.2, 0.02}, false},
        {"overlaps a little on the right", {0.49, 0.49, 0.2, 0.02}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptureReconstructor::_lineInsideSelection(c.line, rect), c.inside);
    }
}

TEST(Selection, TextAndConfidenceOfTheLinesInside) {
    const QList<OcrLine> lines = {
        readLine(QStringLiteral("  First   line "), {0.1, 0.6, 0.5, 0.02}, 0.4),
        readLine(QStringLiteral("second"), {0.1, 0.5, 0.5, 0.02}, 0.8),
        readLine(QStringLiteral(" "), {0.1, 0.55, 0.5, 0.02}, 0.9),
        readLine(QStringLiteral("outside"), {0.1, 0.2, 0.5, 0.02}, 1.0)};
    const NormRect rect{0.2, 0.45, 0.1, 0.2};
    EXPECT_EQ(CaptureReconstructor::_textOfLines(rect, lines), QStringLiteral("First line second"));
    EXPECT_EQ(CaptureReconstructor::_maxConfidenceInSelection(rect, lines), 0.9);
    EXPECT_FALSE(CaptureReconstructor::_selectionUnitOverride(rect, lines))
        << "more than one line inside gives no unit";
    const NormRect none{0.7, 0.9, 0.1, 0.05};
    EXPECT_EQ(CaptureReconstructor::_textOfLines(none, lines), QString());
    EXPECT_EQ(CaptureReconstructor::_maxConfidenceInSelection(none, lines), 0.0);
}

TEST(Selection, OneLineSelectionGivesTheUnitOnlyForWholeWords) {
    // No character boxes: each character's box is estimated from its width weight.
    struct Case {
        const char* name;
        QString text;
        int first;
        int last;
        double charWidth;
        std::optional<QString> unit;
    };
    const QString fox = QStringLiteral("The quick brown fox");
    const Case cases[] = {
        {"a whole word", fox, 4, 8, 0.05, QStringLiteral("quick")},
        {"a word with its trailing space", fox, 4, 9, 0.05, QStringLiteral("quick")},
        {"a word with its leading space", fox, 3, 8, 0.05, QStringLiteral("quick")},
        {"the word without its first letter", fox, 5, 8, 0.05, std::nullopt},
        {"the word without its last letter", fox, 4, 7, 0.05, std::nullopt},
        {"a word and the next one's first letter", fox, 4, 10, 0.05, std::nullopt},
        {"the whole line", fox, 0, 18, 0.05, fox},
        {"five words", QStringLiteral("one two three four five"), 0, 22, 0.04, std::nullopt},
        {"punctuation neighbours do not count", QStringLiteral("(quick)"), 1, 5, 0.1,
         QStringLiteral("quick")},
        {"digit neighbours do not count", QStringLiteral("1quick2"), 1, 5, 0.1,
         QStringLiteral("quick")},
        {"only spaces selected", QStringLiteral("a   b"), 1, 3, 0.1, std::nullopt},
        {"Han neighbours do not count", QStringLiteral("漢字文"), 1, 1, 0.1, QStringLiteral("字")},
        {"a kana neighbour is a letter", QStringLiteral("漢字テ"), 1, 1, 0.1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every text here has characters of one weight, so they share the line box evenly.
        const double width = Tokenizer::_weight(c.text, 0, c.text.size()) * c.charWidth;
        const double perChar = width / c.text.size();
        const QList<OcrLine> lines = {readLine(c.text, {0, 0.5, width, 0.02})};
        EXPECT_EQ(CaptureReconstructor::_selectionUnitOverride(charsRect(c.first, c.last, perChar),
                                                               lines),
                  c.unit);
    }
}

TEST(Selection, SelectedSubstringUsesMeasuredBoxesWhenEveryOneIsUsable) {
    const QString text = QStringLiteral("ab cd");
    // Measured boxes put "cd" far right; a zero-width box for "a" falls back to weights.
    QList<NormRect> boxes = {{0.0, 0.5, 0.0, 0.02},
                             {0.1, 0.5, 0.1, 0.02},
                             {0.2, 0.5, 0.1, 0.02},
                             {0.7, 0.5, 0.1, 0.02},
                             {0.8, 0.5, 0.1, 0.02}};
    const NormRect lineBox{0, 0.5, 1.0, 0.02};
    const CaptureReconstructor::SelectedSubstring right =
        CaptureReconstructor::_selectedSubstringOnLine(text, lineBox, {0.7, 0, 0.2, 1}, boxes);
    EXPECT_EQ(right.text, QStringLiteral("cd"));
    EXPECT_EQ(right.start, 3);
    EXPECT_EQ(right.end, 5);
    // "a" by weight spans 0–0.2, centre 0.1.
    const CaptureReconstructor::SelectedSubstring left =
        CaptureReconstructor::_selectedSubstringOnLine(text, lineBox, {0.05, 0, 0.08, 1}, boxes);
    EXPECT_EQ(left.text, QStringLiteral("a"));
    const CaptureReconstructor::SelectedSubstring nothing =
        CaptureReconstructor::_selectedSubstringOnLine(text, lineBox, {0.4, 0, 0.1, 1}, boxes);
    EXPECT_EQ(nothing.text, QString());
    EXPECT_EQ(nothing.start, -1);
    EXPECT_EQ(nothing.end, -1);

    const QString emoji = QStringLiteral("x😀y");
    const CaptureReconstructor::SelectedSubstring pair =
        CaptureReconstructor::_selectedSubstringOnLine(emoji, {0, 0.5, 0.4, 0.02},
                                                       {0.15, 0, 0.1, 1}, std::nullopt);
    EXPECT_EQ(pair.text, QStringLiteral("😀"));
    EXPECT_EQ(pair.start, 1);
    EXPECT_EQ(pair.end, 3);
}

TEST(Selection, CutThroughALatinWordLooksAtBothSidesOfEachEdge) {
    const QString fox = QStringLiteral("The quick brown fox");
    struct Case {
        const char* name;
        QString text;
        int start;
        int end;
        bool cuts;
    };
    const Case cases[] = {
        {"whole line", fox, 0, 19, false},
        {"whole word", fox, 4, 9, false},
        {"word and trailing space", fox, 4, 10, false},
        {"inside a word at the start", fox, 5, 9, true},
        {"inside a word at the end", fox, 4, 8, true},
        {"line start to a word's middle", fox, 0, 6, true},
        {"a combining mark outside is a word character", QStringLiteral("cafe\u0301s"), 0, 4, true},
        {"Han outside", QStringLiteral("漢字文"), 1, 2, false},
        {"kana outside", QStringLiteral("漢字テ"), 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptureReconstructor::_cutsThroughLatinWord(c.text, c.start, c.end), c.cuts);
    }
    EXPECT_TRUE(CaptureReconstructor::_isLatinWordChar(QStringLiteral("aé"), 1));
    EXPECT_FALSE(CaptureReconstructor::_isLatinWordChar(QStringLiteral("字"), 0));
    EXPECT_FALSE(CaptureReconstructor::_isLatinWordChar(QStringLiteral("a1"), 1));
    EXPECT_FALSE(CaptureReconstructor::_isLatinWordChar(QStringLiteral("a"), 5));
}

TEST(CharacterBoxes, SharedBoxesAreSplitByWeight) {
    struct Case {
        const char* name;
        QString text;
        std::optional<QList<NormRect>> boxes;
        QString refined;
    };
    const NormRect shared{0.3, 0.5, 0.3, 0.02};
    const Case cases[] = {
        {"no boxes", QStringLiteral("fi"), std::nullopt, "none"},
        {"a ligature gets halves", QStringLiteral("fi"), QList<NormRect>{shared, shared},
         "0.3+0.15 0.45+0.15"},
        {"Latin and Han split one third to two thirds", QStringLiteral("a漢"),
         QList<NormRect>{shared, shared}, "0.3+0.1 0.4+0.2"},
        {"a count that does not match is kept", QStringLiteral("abc"),
         QList<NormRect>{shared, shared}, "0.3+0.3 0.3+0.3"},
        {"a zero-width box is passed over", QStringLiteral("ab"),
         QList<NormRect>{{0.3, 0.5, 0, 0.02}, {0.3, 0.5, 0, 0.02}}, "0.3+0 0.3+0"},
        {"different boxes stay", QStringLiteral("ab"),
         QList<NormRect>{{0.1, 0.5, 0.1, 0.02}, {0.2, 0.5, 0.1, 0.02}}, "0.1+0.1 0.2+0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boxesText(Tokenizer::refineCharBoxes(c.text, c.boxes)), c.refined);
    }
}

TEST(CharacterBoxes, RangeBoxesFallBackToWeightsWithoutUsableBoxes) {
    const NormRect lineBox{0.2, 0.5, 0.4, 0.02};
    const QString text = QStringLiteral("ab漢");
    const auto box = [&](int start, int count, const std::optional<QList<NormRect>>& boxes) {
        return Tokenizer::tokenBoundingBox(text, start, count, lineBox, boxes).debugText();
    };
    EXPECT_EQ(box(0, 1, std::nullopt), QStringLiteral("NormRect(x: 0.2, y: 0.5, w: 0.1, h: 0.02)"));
    EXPECT_EQ(box(1, 1, std::nullopt), QStringLiteral("NormRect(x: 0.3, y: 0.5, w: 0.1, h: 0.02)"));
    EXPECT_EQ(box(2, 1, std::nullopt), QStringLiteral("NormRect(x: 0.4, y: 0.5, w: 0.2, h: 0.02)"));

    const QList<NormRect> boxes = {
        {0.21, 0.1, 0.05, 0.9}, {0.30, 0.1, 0.05, 0.9}, {0.40, 0.1, 0, 0.9}};
    EXPECT_EQ(box(0, 2, boxes), QStringLiteral("NormRect(x: 0.21, y: 0.5, w: 0.14, h: 0.02)"))
        << "union of the measured boxes, with the line's y and height";
    EXPECT_EQ(box(1, 2, boxes), QStringLiteral("NormRect(x: 0.3, y: 0.5, w: 0.3, h: 0.02)"))
        << "a zero-width box in the range: the weight estimate";
    EXPECT_FALSE(Tokenizer::_accurateTokenBox(boxes, 2, 5, lineBox));
    EXPECT_FALSE(Tokenizer::_accurateTokenBox(boxes, -1, 1, lineBox));
    EXPECT_FALSE(Tokenizer::_accurateTokenBox(boxes, 0, 0, lineBox));
    EXPECT_EQ(Tokenizer::_weight(text, -5, 99), 4);
    EXPECT_EQ(Tokenizer::_weight(text, 2, 1), 0);
}
