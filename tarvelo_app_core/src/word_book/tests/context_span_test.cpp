/*
 * Gives spanAfterEdit one sentence and varies only the old offsets. The word stands there once, at
 * 4 to 7, so each case expects that span, whether the old one was kept or the text was searched.
 */
#include "tarvelo_app_core/src/word_book/context_span.h"

#include <gtest/gtest.h>
#include <limits>

using tarvelo::app_core::spanAfterEdit;

TEST(ContextSpan, AnOldSpanOutsideTheTextIsSearchedAfresh) {
    using Span = std::optional<std::pair<qint64, qint64>>;
    // kMax minus kMin overflows, and kMin + 3 minus kMin is 3, the word's own length, so offsets
    // must be checked against the text before their difference is used.
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const struct Case {
        const char* name;
        std::optional<qint64> start;
        std::optional<qint64> end;
        Span span;
    } cases[] = {
        {"span still on the word", 4, 7, std::pair{4, 7}},
        {"before the start to the largest end", -1, kMax, std::pair{4, 7}},
        {"smallest start to the largest end", kMin, kMax, std::pair{4, 7}},
        {"smallest start to a word's length", kMin, kMin + 3, std::pair{4, 7}},
        {"end before start", 7, 4, std::pair{4, 7}},
        {"past the end of the text", 100, 103, std::pair{4, 7}},
        {"no old span", std::nullopt, std::nullopt, std::pair{4, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            spanAfterEdit(QStringLiteral("She ran fast."), QStringLiteral("ran"), c.start, c.end),
            c.span);
    }
}
