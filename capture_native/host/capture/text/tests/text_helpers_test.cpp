#include "capture_native/host/capture/text/language_detection.h"
#include "capture_native/host/capture/text/unit_range.h"
#include "capture_native/host/capture/text/unit_script.h"
#include "capture_native/host/capture/text/word_segments.h"

#include <gtest/gtest.h>

using namespace tarvelo::host;

TEST(UnitScript, ClassifiesByTheDecidingScalar) {
    struct Case {
        const char* name;
        QString text;
        UnitScript expected;
    };
    const Case cases[] = {
        {"kana decides even after Han", QStringLiteral("漢字かな"), UnitScript::kana},
        {"hangul", QStringLiteral("한국어"), UnitScript::hangul},
        {"cyrillic", QStringLiteral("Привет"), UnitScript::cyrillic},
        {"latin with accent", QStringLiteral("café"), UnitScript::latin},
        {"digits", QStringLiteral("123"), UnitScript::other},
        {"empty", QString(), UnitScript::other},
        {"han outranks latin", QStringLiteral("漢字abc"), UnitScript::han},
        {"cyrillic outranks latin", QStringLiteral("abcПривет"), UnitScript::cyrillic},
        {"multiplication sign counts as latin", QStringLiteral("×"), UnitScript::latin},
        {"division sign counts as latin", QStringLiteral("÷"), UnitScript::latin},
        {"supplementary han", QString::fromUcs4(U"\U00020000"), UnitScript::han},
        {"hangul after kana loses", QStringLiteral("か한"), UnitScript::kana},
        {"halfwidth katakana", QStringLiteral("ｱ"), UnitScript::kana},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnitScript::classify(c.text), c.expected);
    }
}

TEST(UnitScript, LanguagesMapToTheirScripts) {
    struct Case {
        QString tag;
        QString base;
        QSet<UnitScript> scripts;
    };
    const Case cases[] = {
        {QStringLiteral("zh-Hans"), QStringLiteral("zh"), {UnitScript::han}},
        {QStringLiteral("zh-Hant"), QStringLiteral("zh"), {UnitScript::han}},
        {QStringLiteral("yue"), QStringLiteral("yue"), {UnitScript::han}},
        {QStringLiteral("ja"), QStringLiteral("ja"), {UnitScript::han, UnitScript::kana}},
        {QStringLiteral("ko-KR"), QStringLiteral("ko"), {UnitScript::hangul}},
        {QStringLiteral("sr-Latn"), QStringLiteral("sr"), {UnitScript::cyrillic}},
        {QStringLiteral("EN"), QStringLiteral("en"), {UnitScript::latin}},
        {QStringLiteral("pt_BR"), QStringLiteral("pt_br"), {UnitScript::latin}},
        {QStringLiteral("-x"), QString(), {UnitScript::latin}},
        {QString(), QString(), {UnitScript::latin}},
        {QStringLiteral("xx"), QStringLiteral("xx"), {UnitScript::latin}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.toStdString());
        EXPECT_EQ(baseLanguage(c.tag), c.base);
        EXPECT_EQ(expectedScripts(c.tag), c.scripts);
    }
}

TEST(UnitScript, OnlyEastAsianScriptsSwitchTheCaptureLanguage) {
    struct Case {
        QString unit;
        QString language;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("東京"), QStringLiteral("en"), QStringLiteral("zh-Hans")},
        {QStringLiteral("東京"), QStringLiteral("ja"), QStringLiteral("ja")},
        {QStringLiteral("かな"), QStringLiteral("zh"), QStringLiteral("ja")},
        {QStringLiteral("한국"), QStringLiteral("ja"), QStringLiteral("ko")},
        {QStringLiteral("Привет"), QStringLiteral("en"), QStringLiteral("en")},
        {QStringLiteral(" \n\t"), QStringLiteral("de"), QStringLiteral("de")},
        {QStringLiteral("  東京 "), QStringLiteral("ko"), QStringLiteral("zh-Hans")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit.toStdString() + " / " + c.language.toStdString());
        EXPECT_EQ(suggestedCaptureLanguage(c.unit, c.language), c.expected);
    }
    EXPECT_EQ(supportedCaptureLanguages().size(), 9);
    EXPECT_TRUE(supportedCaptureLanguages().contains(QStringLiteral("zh-Hans")));
    EXPECT_FALSE(supportedCaptureLanguages().contains(QStringLiteral("zh")));
    EXPECT_FALSE(supportedCaptureLanguages().contains(QStringLiteral("ru")));
}

TEST(DominantLanguage, NamesTheLanguageWithItsShare) {
    const auto english = dominantLanguage(QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the children watch from the garden."));
    ASSERT_TRUE(english.has_value());
    EXPECT_EQ(english->tag, QStringLiteral("en"));
    EXPECT_GT(english->confidence, 0.5);
    EXPECT_LE(english->confidence, 1.0);

    const auto chinese =
        dominantLanguage(QStringLiteral("我们今天去北京看看长城，然后在饭馆吃晚饭。"));
    ASSERT_TRUE(chinese.has_value());
    EXPECT_EQ(chinese->tag, QStringLiteral("zh-Hans"));

    EXPECT_FALSE(dominantLanguage(QStringLiteral("  \n ")).has_value());
    EXPECT_FALSE(dominantLanguage(QStringLiteral("12 34 56 !!")).has_value());
    EXPECT_FALSE(dominantLanguage(QStringLiteral("ab")).has_value());
}

TEST(WordSegments, WordsWithUtf16OffsetsOfTheUntrimmedText) {
    struct Case {
        const char* name;
        QString text;
        std::vector<WordSegment> expected;
    };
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
