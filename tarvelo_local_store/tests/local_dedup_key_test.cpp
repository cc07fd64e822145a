/*
 * Checks the key under which captures of the same unit meet, and the rule that tells a phrase from
 * a single word. Both are tables of inputs run through one function each, with no store behind
 * them.
 */
#include "tarvelo_local_store/src/local_dedup_key.h"
#include "tarvelo_local_store/src/local_store.h"

#include <gtest/gtest.h>

namespace tarvelo::local_store {
namespace {

TEST(LocalDedupKey, NormalisesCaseSpaceAndEdgePunctuation) {
    // Stripping works only at the two ends and takes symbols as well as punctuation: in
    // 'don't-e.g.' the outer quotes and the last stop go, the inner marks stay. Characters beyond
    // the BMP take two QChars, so they must be judged as whole code points: the mathematical
    // letter stays, the emoji goes.
    struct Case {
        const char* name;
        QString unit;
        QString key;
    } cases[] = {
        {"lower-cased", QStringLiteral("Hello"), QStringLiteral("hello")},
        {"edge punctuation and spaces", QStringLiteral("  \u00ABHello!\u00BB "),
         QStringLiteral("hello")},
        {"inner white space collapsed", QStringLiteral("Ice\u00A0 \t Cream"),
         QStringLiteral("ice cream")},
        {"inner apostrophe, hyphen, stop kept", QStringLiteral("'don't-e.g.'"),
         QStringLiteral("don't-e.g")},
        {"only punctuation", QStringLiteral("!!! ..."), QString()},
        {"empty", QString(), QString()},
        {"symbols at the ends", QStringLiteral("$5%"), QStringLiteral("5")},
        {"marks and numbers stay", QStringLiteral("Cafe\u0301"), QStringLiteral("cafe\u0301")},
        {"letter beyond the BMP kept", QStringLiteral("\U0001D400!"), QStringLiteral("\U0001D400")},
        {"emoji beyond the BMP stripped", QStringLiteral("\U0001F600word\U0001F600"),
         QStringLiteral("word")},
        {"non-Latin lower-casing", QStringLiteral("\u0421\u041B\u041E\u0412\u041E"),
         QStringLiteral("\u0441\u043B\u043E\u0432\u043E")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(localDedupKey(c.unit, QStringLiteral("en")), c.key);
    }
    // Another language gives the same key for this unit.
    EXPECT_EQ(localDedupKey(QStringLiteral("Hello"), QStringLiteral("fr")),
              QStringLiteral("hello"));
}

TEST(DerivePhrase, InnerWhiteSpaceBetweenTwoCharactersMakesAPhrase) {
    // White space counts only with a character on each side, so " ice " is no phrase, and a hyphen
    // does not count at all.
    struct Case {
        const char* name;
        QString unit;
        int phrase;
    } cases[] = {
        {"two words", QStringLiteral("ice cream"), 1},
        {"tab and no-break space", QStringLiteral("ice\t\u00A0cream"), 1},
        {"hyphenated", QStringLiteral("ice-cream"), 0},
        {"spaces around one word", QStringLiteral(" ice "), 0},
        {"one letter", QStringLiteral("a"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(derivePhrase(c.unit), c.phrase);
    }
}

} // namespace
} // namespace tarvelo::local_store
