/*
 * Checks three text helpers: language detection, word splitting and finding a unit in its context.
 * The language test calls the detector directly, while the splitting and finding tests walk tables
 * of named cases. Offsets in the tables are half-open ranges of UTF-16 units, so an emoji outside
 * the basic plane counts as two. A result with no value, or an empty list, stands for input that
 * gives nothing to find.
 */
#include "capture_native/host/capture/text/language_detection.h"
#include "capture_native/host/capture/text/unit_range.h"
#include "capture_native/host/capture/text/word_segments.h"

#include <gtest/gtest.h>

using namespace tarvelo::host;

TEST(DominantLanguage, NamesTheLanguageWithItsShare) {
    const auto english = dominantLanguage(QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the children watch from the garden."));
    ASSERT_TRUE(english.has_value());
    EXPECT_EQ(english->tag, QStringLiteral("en"));
    // A lower bound instead of an exact share leaves room for the detector's scores to shift.
    EXPECT_GT(english->confidence, 0.5);
    EXPECT_LE(english->confidence, 1.0);

    const auto chinese =
        dominantLanguage(QStringLiteral("我们今天去北京看看长城，然后在饭馆吃晚饭。"));
    ASSERT_TRUE(chinese.has_value());
    EXPECT_EQ(chinese->tag, QStringLiteral("zh-Hans"));

    EXPECT_FALSE(dominantLanguage(QStringLiteral("  \n ")).has_value());
    // Digits and punctuation name no language, and the two letters in the next check are too few
    // to.
    EXPECT_FALSE(dominantLanguage(QStringLiteral("12 34 56 !!")).has_value());
    EXPECT_FALSE(dominantLanguage(QStringLiteral("ab")).has_value());
}

TEST(WordSegments, WordsWithUtf16OffsetsOfTheUntrimmedText) {
    struct Case {
        const char* name;
        QString text;
        std::vector<WordSegment> expected;
    };
    // The emoji fills units 0 and 1 and the space unit 2, so "ok" starts at 3 in the first case.
    // The Chinese case has no spaces, so the splits at 1 and 3 come from the dictionary.
    const Case cases[] = {
        {"emoji is dropped, offsets count its two units",
         QStringLiteral("😀 ok"),
         {{3, 5, QStringLiteral("ok")}}},
        {"leading spaces shift offsets; punctuation dropped",
         QStringLiteral("  Hi, you!"),
         {{2, 4, QStringLiteral("Hi")}, {6, 9, QStringLiteral("you")}}},
        {"numbers are words",
         QStringLiteral("in 2024"),
         {{0, 2, QStringLiteral("in")}, {3, 7, QStringLiteral("2024")}}},
        {"chinese by dictionary",
         QStringLiteral("我喜欢北京"),
         {{0, 1, QStringLiteral("我")},
          {1, 3, QStringLiteral("喜欢")},
          {3, 5, QStringLiteral("北京")}}},
        {"blank", QStringLiteral(" \t "), {}},
        {"only symbols", QStringLiteral("-- ... ->"), {}},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure message, as the rows share one assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wordSegments(c.text), c.expected);
    }
}

TEST(WordSegments, LetterOrNumberTest) {
    EXPECT_TRUE(containsLetterOrNumber(QStringLiteral("..a")));
    EXPECT_TRUE(containsLetterOrNumber(QStringLiteral("Ⅻ"))); // a letter number
    EXPECT_TRUE(containsLetterOrNumber(QStringLiteral("½"))); // numeric only
    EXPECT_TRUE(containsLetterOrNumber(QStringLiteral("漢")));
    EXPECT_FALSE(containsLetterOrNumber(QStringLiteral("😀!? ")));
    EXPECT_FALSE(containsLetterOrNumber(QString()));
}

TEST(RangeOfUnitInContext, FindsAnUnambiguousPlaceIgnoringCase) {
    struct Case {
        const char* name;
        QString unit;
        std::optional<QString> context;
        std::optional<std::pair<qint64, qint64>> expected;
    };
    const QString sentence = QStringLiteral("The cat sat.");
    // In the sentence "at" occurs at 5 and 9, and in "aaa" the pair "aa" matches at 0 and 1, so
    // both are refused as ambiguous. The match for "sat.", 8 to 12, ends exactly at the sentence's
    // length.
    const Case cases[] = {
        {"case ignored", QStringLiteral("Cat"), sentence, std::pair<qint64, qint64>{4, 7}},
        {"unit trimmed", QStringLiteral(" cat "), sentence, std::pair<qint64, qint64>{4, 7}},
        {"two matches", QStringLiteral("at"), sentence, std::nullopt},
        {"overlapping second match", QStringLiteral("aa"), QStringLiteral("aaa"), std::nullopt},
        {"not found", QStringLiteral("dog"), sentence, std::nullopt},
        {"missing context", QStringLiteral("cat"), std::nullopt, std::nullopt},
        {"empty context", QStringLiteral("cat"), QString(), std::nullopt},
        {"blank unit", QStringLiteral("  "), sentence, std::nullopt},
        {"match at the end", QStringLiteral("sat."), sentence, std::pair<qint64, qint64>{8, 12}},
        {"offsets in utf-16 units", QStringLiteral("ok"), QStringLiteral("😀 ok"),
         std::pair<qint64, qint64>{3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rangeOfUnitInContext(c.unit, c.context), c.expected);
    }
}
