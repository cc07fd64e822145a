#include "tarvelo_capture_core/src/gibberish_filter.h"
#include "tarvelo_capture_core/src/junk_filter.h"
#include "tarvelo_capture_core/src/text_shape.h"
#include "tarvelo_capture_core/src/unit_language.h"
#include "tests/support/script_cases.h"

#include <gtest/gtest.h>

using namespace tarvelo::capture_core;

TEST(TextShape, SentencesNeedWordsHanCharactersOrATerminal) {
    struct Case {
        QString text;
        bool sentence;
    };
    const Case cases[] = {
        {QStringLiteral("one two three four five"), true},
        {QStringLiteral("one two three four"), false},
        {QStringLiteral("Hello world."), true},
        {QStringLiteral("Hello."), false},
        {QStringLiteral("漢字"), false},
        {QStringLiteral("猫が好きです。"), true},
        {QStringLiteral("一二三四五六七八九"), true},
        {QStringLiteral("wait…\u3000what"), true},
        {QStringLiteral("well-known"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(looksLikeSentence(c.text), c.sentence);
    }
}

TEST(UnitFilters, JunkAndGibberish) {
    struct Case {
        QString text;
        bool junk;
        bool gibberish;
    };
    const Case cases[] = {
        {QString(), true, false},
        {QStringLiteral(" \u3000 "), true, false},
        {QStringLiteral("1234"), true, false},
        {QStringLiteral("see https://example.org"), true, false},
        {QStringLiteral("me@example.org"), true, false},
        {QStringLiteral("@handle"), false, false},
        {QStringLiteral("hello"), false, false},
        {QStringLiteral("naïve"), false, false},
        {QStringLiteral("aaaa"), false, true},
        {QStringLiteral("aaa"), false, false},
        {QStringLiteral("Qwerty"), false, true},
        {QStringLiteral(" poiuy "), false, true},
        {QStringLiteral("asdf"), false, false},
        {QStringLiteral("qwqwq"), false, false},
        {QStringLiteral("qazws"), false, false},
        {QStringLiteral("asdf ghjk"), false, false},
        {QStringLiteral("zxcvbnm"), false, true},
        {QStringLiteral("asdfh"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isLikelyJunk(c.text), c.junk);
        EXPECT_EQ(isLikelyGibberish(c.text), c.gibberish);
    }
}

TEST(UnitLanguage, DominantScript) {
    for (const tarvelo::testing::ScriptCase& c : tarvelo::testing::kScriptCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(debugText(dominantScript(c.text)),
                  QStringLiteral("UnitScript.") + QString::fromLatin1(c.script));
    }
    EXPECT_EQ(scriptsOfLanguage(QStringLiteral("JA-jp")),
              (QList<UnitScript>{UnitScript::han, UnitScript::kana}));
    EXPECT_EQ(scriptsOfLanguage(QStringLiteral("sr-Latn")),
              QList<UnitScript>{UnitScript::cyrillic});
    EXPECT_EQ(scriptsOfLanguage(QStringLiteral("xx")), QList<UnitScript>{UnitScript::latin});
}

TEST(UnitLanguage, TargetLanguageFollowsTheUnitsCjkScript) {
    struct Case {
        const char* target;
        QString unit;
        const char* effective;
    };
    const Case cases[] = {
        {"en", QStringLiteral("東京"), "zh-Hans"},      {"ja", QStringLiteral("東京"), "ja"},
        {"zh-Hant", QStringLiteral("東京"), "zh-Hant"}, {"en", QStringLiteral("ひらがな"), "ja"},
        {"en", QStringLiteral("한국어"), "ko"},         {"en", QStringLiteral("Привет"), "en"},
        {"ru", QStringLiteral("hello"), "ru"},          {"en", QStringLiteral("  "), "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit.toStdString() + " for " + c.target);
        EXPECT_EQ(effectiveTargetLanguage(QString::fromLatin1(c.target), c.unit),
                  QString::fromLatin1(c.effective));
    }
}

TEST(UnitLanguage, SuggestionNeedsConfidenceAListedLanguageAndAMatchingScript) {
    struct Case {
        const char* name;
        std::optional<QString> detected;
        QString unit;
        double confidence;
        std::optional<QString> suggestion;
    };
    const Case cases[] = {
        {"confident german", QStringLiteral("de"), QStringLiteral("Haus"), 0.9,
         QStringLiteral("de")},
        {"at the threshold", QStringLiteral("fr"), QStringLiteral("maison"), 0.65,
         QStringLiteral("fr")},
        {"below the threshold", QStringLiteral("de"), QStringLiteral("Haus"), 0.64, std::nullopt},
        {"not a listed language", QStringLiteral("ru"), QStringLiteral("Привет"), 0.9,
         std::nullopt},
        {"same as the target", QStringLiteral("en"), QStringLiteral("house"), 0.9, std::nullopt},
        {"japanese on a latin unit", QStringLiteral("ja"), QStringLiteral("house"), 0.9,
         std::nullopt},
        {"japanese on kana", QStringLiteral("ja"), QStringLiteral("ねこ"), 0.9,
         QStringLiteral("ja")},
        {"listed names are exact", QStringLiteral("zh-hans"), QStringLiteral("東京"), 0.9,
         std::nullopt},
        {"nothing detected", std::nullopt, QStringLiteral("house"), 0.9, std::nullopt},
        {"empty detection", QString(), QStringLiteral("house"), 0.9, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(suggestedTargetLanguage(QStringLiteral("en"), c.detected, c.unit, c.confidence),
                  c.suggestion);
    }
}
