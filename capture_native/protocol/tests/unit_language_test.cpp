/*
 * Pins the rules that tie a captured unit's script to a language. The tests start with script
 * detection and the scripts of a language tag, then cover the two decisions built on them:
 * correcting the target language and suggesting another. The tables hold boundary values and near
 * misses, so a changed threshold, tag comparison or order of checks shows up as a named row.
 */
#include "capture_native/protocol/unit_language.h"
#include "tests/support/script_cases.h"

#include <gtest/gtest.h>

using namespace tarvelo::capture_native::protocol;

TEST(UnitLanguage, DominantScript) {
    for (const tarvelo::testing::ScriptCase& c : tarvelo::testing::kScriptCases) {
        SCOPED_TRACE(c.name);
        // The shared table stores the bare script name as text, so the prefix that debugText
        // writes is added before comparing.
        EXPECT_EQ(debugText(dominantScript(c.text)),
                  QStringLiteral("UnitScript.") + QString::fromLatin1(c.script));
    }
    // Only the part before the first hyphen counts, in any letter case: "JA-jp" is looked up as
    // "ja", and "sr-Latn" as "sr", which gives Cyrillic whatever follows.
    EXPECT_EQ(scriptsOfLanguage(QStringLiteral("JA-jp")),
              (QList<UnitScript>{UnitScript::han, UnitScript::kana}));
    EXPECT_EQ(scriptsOfLanguage(QStringLiteral("sr-Latn")),
              QList<UnitScript>{UnitScript::cyrillic});
    EXPECT_EQ(scriptsOfLanguage(QStringLiteral("xx")), QList<UnitScript>{UnitScript::latin});
    EXPECT_EQ(scriptsOfLanguage(QStringLiteral("yue")), QList<UnitScript>{UnitScript::han});
    EXPECT_EQ(scriptsOfLanguage(QStringLiteral("ko-KR")), QList<UnitScript>{UnitScript::hangul});
    // An underscore does not separate subtags, so "pt_br" is looked up whole and falls to Latin as
    // an unlisted tag. "-x" has an empty first part and ends the same way.
    EXPECT_EQ(scriptsOfLanguage(QStringLiteral("pt_BR")), QList<UnitScript>{UnitScript::latin});
    EXPECT_EQ(scriptsOfLanguage(QStringLiteral("-x")), QList<UnitScript>{UnitScript::latin});
}

TEST(UnitLanguage, TargetLanguageFollowsTheUnitsCjkScript) {
    struct Case {
        const char* target;
        QString unit;
        const char* effective;
    };
    // Han text keeps "ja", since Japanese is written in Han too, but moves "en" and "ko" to
    // "zh-Hans". Latin and Cyrillic units never switch the target: "hello" stays under "ru".
    const Case cases[] = {
        {"en", QStringLiteral("東京"), "zh-Hans"},
        {"ja", QStringLiteral("東京"), "ja"},
        {"zh-Hant", QStringLiteral("東京"), "zh-Hant"},
        {"en", QStringLiteral("ひらがな"), "ja"},
        {"en", QStringLiteral("한국어"), "ko"},
        {"en", QStringLiteral("Привет"), "en"},
        {"ru", QStringLiteral("hello"), "ru"},
        {"en", QStringLiteral("  "), "en"},
        {"zh", QStringLiteral("かな"), "ja"},
        {"ja", QStringLiteral("한국"), "ko"},
        {"de", QStringLiteral(" \n\t"), "de"},
        {"ko", QStringLiteral("  東京 "), "zh-Hans"},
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
    // The refused rows isolate single conditions. Russian has the confidence and the matching
    // script, so only the list of languages turns it down; "zh-hans" fails only by its letter
    // case.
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
    EXPECT_EQ(captureLanguageTags().size(), 9);
}

TEST(UnitLanguage, EnglishTargetIsEnOrAnEnSubtagInAnyCase) {
    struct Case {
        const char* code;
        bool english;
    };
    // "eng" begins with "en" but no hyphen follows, and "en_GB" has an underscore, so neither
    // counts.
    const Case cases[] = {{"en", true},   {"EN", true},     {"en-GB", true}, {"En-us", true},
                          {"eng", false}, {"en_GB", false}, {"", false},     {"fr", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(isEnglishTarget(QString::fromUtf8(c.code)), c.english);
    }
}
