/*
 * Pins the verdicts of the text filters with tables of sample texts. The first test covers
 * looksLikeSentence; the second runs each text through isLikelyJunk and isLikelyGibberish, which
 * are separate verdicts, and no row expects both. Several rows sit just either side of a limit, so
 * a changed limit shows up as a failing row named by its text.
 */
#include "tarvelo_capture_core/src/gibberish_filter.h"
#include "tarvelo_capture_core/src/junk_filter.h"
#include "tarvelo_capture_core/src/text_shape.h"
#include "tests/support/script_cases.h"

#include <gtest/gtest.h>

using namespace tarvelo::capture_core;

TEST(TextShape, SentencesNeedWordsHanCharactersOrATerminal) {
    struct Case {
        QString text;
        bool sentence;
    };
    // Five spaced words pass without punctuation and four do not; a closing full stop lets two
    // words pass but not one. Han text without spaces passes at nine characters and fails at two.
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
    // Four equal letters are gibberish and three are not. Keyboard runs count in both directions
    // and whatever the case, as Qwerty and poiuy show, but asdf is too short and asdfh skips a
    // key.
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
