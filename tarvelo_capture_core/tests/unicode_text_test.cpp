/*
 * Pins how the text helpers treat Unicode: what is trimmed and collapsed as white space, how
 * UTF-16 positions map to code points, and which code points count as letters, marks or numbers.
 * The first test runs a table through both trimming and cleaning; the other two check single
 * calls. Positions and sizes are in UTF-16 units, while codePointCount and the length given to
 * leftCodePoints are in code points.
 */
#include "tarvelo_capture_core/src/unicode_text.h"

#include <gtest/gtest.h>

using namespace tarvelo::capture_core;

TEST(UnicodeText, TrimAndCleanUseTheCoreWhiteSpaceClass) {
    struct Case {
        const char* name;
        QString text;
        QString trimmed;
        QString cleaned;
    };
    // U+0085 is where the two functions part: both drop it at the ends, yet cleanedText leaves it
    // inside, where a no-break or ideographic space becomes a plain one.
    const Case cases[] = {
        {"ascii spaces and tabs", QStringLiteral(" \ta  b\n"), QStringLiteral("a  b"),
         QStringLiteral("a b")},
        {"no-break, ideographic and narrow spaces", QStringLiteral("\u00A0a\u3000\u202Fb\u2009"),
         QStringLiteral("a\u3000\u202Fb"), QStringLiteral("a b")},
        {"byte-order mark is white space", QStringLiteral("\uFEFFa\uFEFFb"),
         QStringLiteral("a\uFEFFb"), QStringLiteral("a b")},
        {"next-line is trimmed at the ends but not collapsed inside",
         QStringLiteral("\u0085a\u0085b\u0085"), QStringLiteral("a\u0085b"),
         QStringLiteral("a\u0085b")},
        {"zero-width space and mongolian vowel separator are not white space",
         QStringLiteral("\u200Ba\u180Eb"), QStringLiteral("\u200Ba\u180Eb"),
         QStringLiteral("\u200Ba\u180Eb")},
        {"only white space", QStringLiteral(" \u2028\u2029 "), QString(), QString()},
        {"line and paragraph separators collapse", QStringLiteral("a\u2028\u2029b"),
         QStringLiteral("a\u2028\u2029b"), QStringLiteral("a b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimWhiteSpace(c.text), c.trimmed);
        EXPECT_EQ(cleanedText(c.text), c.cleaned);
    }
}

TEST(UnicodeText, CodePointsJoinSurrogatePairsAndKeepLoneSurrogates) {
    const QString pair = QStringLiteral("a😀b");
    EXPECT_EQ(codePointCount(pair), 3);
    qsizetype units = 0;
    EXPECT_EQ(codePointAt(pair, 1, &units), char32_t(0x1F600));
    EXPECT_EQ(units, 2);
    // The index is the end of the character, not its start: the units are a, high, low, b, so 3
    // looks back over units 1 and 2.
    EXPECT_EQ(codePointBefore(pair, 3, &units), char32_t(0x1F600));
    EXPECT_EQ(units, 2);
    EXPECT_EQ(leftCodePoints(pair, 2), QStringLiteral("a😀"));

    // The x keeps the two halves apart so they cannot join, and three units count as three code
    // points.
    const QString lone = QString(QChar(0xD83D)) + QStringLiteral("x") + QChar(0xDE00);
    EXPECT_EQ(codePointCount(lone), 3);
    EXPECT_EQ(codePointAt(lone, 0, &units), char32_t(0xD83D));
    EXPECT_EQ(units, 1);
    EXPECT_EQ(leftCodePoints(lone, 1).size(), 1);
}

TEST(UnicodeText, LetterMarkAndNumberClassesGoByCodePoint) {
    EXPECT_TRUE(isLetter(0x1D400)); // mathematical bold A, outside the BMP
    EXPECT_TRUE(isMark(0x0301));    // combining acute
    EXPECT_TRUE(isNumber(0x2162));  // roman numeral three
    EXPECT_FALSE(isLetter(0xD835)); // a surrogate alone is no letter
    EXPECT_FALSE(containsLetterMarkOrNumber(QStringLiteral("—...")));
    EXPECT_TRUE(containsLetterMarkOrNumber(QStringLiteral("(3)")));
    EXPECT_EQ(wordCount(QStringLiteral("  one\u3000two\u00A0three  ")), 3);
    EXPECT_EQ(wordCount(QStringLiteral("   ")), 0);
}
