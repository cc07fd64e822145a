/*
 * Builds small pages of synthetic text lines and checks which quote marks restoreTypographicQuotes
 * turns curly, turns straight or leaves alone. lineOf makes each line and hands measured shapes to
 * its marks; tables of Case pair such pages with the text expected afterwards, and expectRestored
 * runs them. The lines of one case are restored together, because a mark of unsure shape is judged
 * by other marks on its page, while separate cases do not influence each other.
 */
#include "platform/text_recognition/repairs/typographic_quotes.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

using namespace tarvelo::platform;

namespace {

// How marks come out of measuring: a curly mark of a face that draws it upright, a plainly
// straight one, and one of small text between the two.
constexpr QuoteMarkShape uprightCurly{-0.02, 1.63, 4};
// At height 6, without lean and with a taper under 1.2, this counts as straight without help from
// peers.
constexpr QuoteMarkShape plainlyStraight{0.0, 1.05, 6};
// Height 4 is below the 5 pixels a plainly straight mark needs, so peers decide: it lies about
// 0.17 steps from plainlyStraight but 1.81 from uprightCurly.
constexpr QuoteMarkShape nearStraight{0.0, 1.1, 4};
// 11 px text read three times its size, where a face that leans its curly marks leans some
// only half as far as others.
constexpr QuoteMarkShape leaningCurly{0.106, 1.62, 8};
// The lean is under 0.06, so the mark is not curly by itself, but over 0.03, so upright twins of
// leaning marks do not join the straight candidates. It lies about 1.44 steps from leaningCurly
// and 1.55 from the plainest straight mark, hence curly.
constexpr QuoteMarkShape halfLeaningCurly{0.047, 1.37, 7};

// A line of `text` on a row `size` px high, its letters as wide as a proportional face sets
// them (i and marks narrow, m and w wide), or all 8 px apart in a fixed-width face; each mark
// has the shape given for it, in order, none where the list runs out or gives none.
InkLine lineOf(const QString& text, double size,
               std::vector<std::optional<QuoteMarkShape>> shapes = {}, bool fixedWidth = false) {
    InkLine line;
    line.text = text;
    line.row = {100, size, size / 4, size, size / 4};
    size_t mark = 0;
    double x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Neighbouring centres lie half the sum of both widths apart: 8 beside 4 gives 6, outside
        // the 15% allowed around a cell of 8, so mixed widths keep a line from passing as
        // fixed-width.
        const double advance = fixedWidth                                          ? 8
                               : QStringLiteral("iltfrj'\u2019").contains(text[i]) ? 4
                               : QStringLiteral("mwMW").contains(text[i])          ? 12
                                                                                   : 8;
        x += advance;
        // A space widens the gap but gets no symbol, so symbol indexes fall behind text indexes
        // after it.
        if (text[i] == u' ')
            continue;
        InkLine::Symbol symbol{i, i + 1, QRectF(x - advance, 100 - size, advance - 1, size), {}};
        // Apostrophes use up an entry too, so `shapes` must count every mark from the left.
        if (QStringLiteral("'\"\u2018\u2019\u201c\u201d").contains(text[i]) && mark < shapes.size())
            symbol.markShape = shapes[mark++];
        line.symbols.push_back(symbol);
    }
    return line;
}

struct Case {
    const char* name;
    InkLines lines;
    std::vector<QString> restored;
};

void expectRestored(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restoring edits the lines in place, and the table is const.
        InkLines lines = c.lines;
        restoreTypographicQuotes(lines);
        // A wrong count ends the whole table here, before `restored` is indexed past its end.
        ASSERT_EQ(lines.size(), c.restored.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].text, c.restored[i]);
    }
}

} // namespace

// Sizes matter as ratios: 26 against 13 is 2, beyond the 1.2 allowed for peers, while 8.6 against
// 8.5 is within it.
TEST(TypographicQuotes, AMarkOfUnsureShapeTakesThePageStyleItIsDrawnNearest) {
    const std::vector<Case> cases = {
        {"a curly one read as curly, drawn alike",
         {lineOf("isn\u2019t it", 13, {uprightCurly}), lineOf("it's", 13, {uprightCurly})},
         {"isn\u2019t it", "it\u2019s"}},
        {"no shape of its own, a curly one beside",
         {lineOf("isn\u2019t it", 13, {uprightCurly}), lineOf("it's", 13)},
         {"isn\u2019t it", "it\u2019s"}},
        {"drawn nearer a plainly straight one than the curly one",
         {lineOf("isn\u2019t it", 13, {uprightCurly}),
          lineOf("The headmaster's office", 13, {nearStraight}),
          lineOf("a cat's ear", 13, {plainlyStraight})},
         {"isn\u2019t it", "The headmaster's office", "a cat's ear"}},
        {"no shape of its own, a plainly straight one beside",
         {lineOf("isn\u2019t it", 13, {uprightCurly}), lineOf("it's", 13),
          lineOf("a cat's ear", 13, {plainlyStraight})},
         {"isn\u2019t it", "it's", "a cat's ear"}},
        {"only straight ones about",
         {lineOf("it's", 13, {uprightCurly}), lineOf("isn't", 13)},
         {"it's", "isn't"}},
        {"a curly one of other text, twice the size",
         {lineOf("Chapter\u2019s end", 26, {uprightCurly}), lineOf("it's", 13, {uprightCurly})},
         {"Chapter\u2019s end", "it's"}},
        {"an opening mark is no peer of an apostrophe",
         {lineOf("the \u2018move", 13, {QuoteMarkShape{0, 0.6, 4}}), lineOf("it's", 13)},
         {"the \u2018move", "it's"}},
        {"an opening mark inside a word", {lineOf("he\u2018d go", 13)}, {"he\u2019d go"}},
        {"read as curly, drawn like a plainly straight one",
         {lineOf("To \u201cmodify\" a work", 13, {QuoteMarkShape{0.0, 1.3, 6}, plainlyStraight})},
         {"To \"modify\" a work"}},
        {"read as curly, drawn like a straight one, a curly one beside",
         {lineOf("To \u201cmodify\" a work", 13, {QuoteMarkShape{0.0, 1.3, 6}, plainlyStraight}),
          lineOf("isn\u2019t it", 13, {leaningCurly})},
         {"To \u201cmodify\" a work", "isn\u2019t it"}},
        {"read as curly, upright in a line of a fixed-width face",
         {lineOf("To \u201cmodify\" a work means to copy", 13,
                 {QuoteMarkShape{0.0, 1.47, 5}, QuoteMarkShape{0.0, 1.47, 5}}, true)},
         {"To \"modify\" a work means to copy"}},
        {"read as straight in a line of a fixed-width face, a curly one beside",
         {lineOf("the original authors' reputations", 13, {QuoteMarkShape{0.0, 1.47, 5}}, true),
          lineOf("doesn\u2019t forgive", 13, {leaningCurly})},
         {"the original authors' reputations", "doesn\u2019t forgive"}},
        {"leaning half as far as a curly one",
         {lineOf("doesn\u2019t forgive", 8.6, {leaningCurly}),
          lineOf("A climber's tool", 8.5, {halfLeaningCurly})},
         {"doesn\u2019t forgive", "A climber\u2019s tool"}},
    };
    expectRestored(cases);
}

// Each page holds a single mark, so no peer can decide and the result rests on its own shape.
// Taper 1.63 misses the general 1.85 but passes the 1.55 for sans marks 3 to 5 pixels high.
TEST(TypographicQuotes, AnUprightHeavyHeadedMarkOfASansFaceIsCurly) {
    const auto shape = [](double taper, std::optional<bool> serifs, int height = 4) {
        return QuoteMarkShape{-0.02, taper, height, 1, serifs};
    };
    const std::vector<Case> cases = {
        {"a sans face", {lineOf("it's", 13, {shape(1.63, false)})}, {"it\u2019s"}},
        {"five pixels high", {lineOf("it's", 15, {shape(1.63, false, 5)})}, {"it\u2019s"}},
        {"higher, where it is no sign", {lineOf("it's", 17, {shape(1.63, false, 6)})}, {"it's"}},
        {"a serif face's wedge", {lineOf("it's", 13, {shape(1.63, true)})}, {"it's"}},
        {"a face not told", {lineOf("it's", 13, {shape(1.63, std::nullopt)})}, {"it's"}},
        {"a sans face's straight mark", {lineOf("it's", 13, {shape(1.4, false)})}, {"it's"}},
    };
    expectRestored(cases);
}
