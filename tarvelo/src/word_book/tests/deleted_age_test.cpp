/*
 * Checks the text deletedAge gives for deletions at set distances from a fixed now, so that the
 * running clock plays no part.
 */
#include "tarvelo/src/word_book/deleted_age.h"

#include <gtest/gtest.h>

using namespace tarvelo::word_book;

namespace {

constexpr qint64 kNow = 1'700'000'000'000;
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;

} // namespace

TEST(DeletedAge, CountsWholeStepsFromSecondsToDays) {
    struct Case {
        const char* name;
        std::optional<qint64> ago;
        const char* text;
    };
    // The cases sit on both sides of the steps: 59 s and 999 ms is 1 ms short of a minute and
    // still "just now", 119 s rounds down to 1 minute, and "yesterday" runs from 24 h up to 48 h,
    // whatever the calendar says.
    const Case cases[] = {
        {"no time", std::nullopt, ""},
        {"clock went back", -5 * kMinute, "deleted just now"},
        {"this instant", 0, "deleted just now"},
        {"59 s", 59 * kSecond + 999, "deleted just now"},
        {"60 s", 60 * kSecond, "deleted 1 min ago"},
        {"119 s", 119 * kSecond, "deleted 1 min ago"},
        {"59 min 59 s", 59 * kMinute + 59 * kSecond, "deleted 59 min ago"},
        {"1 h", kHour, "deleted 1 hour ago"},
        {"1 h 59 min", kHour + 59 * kMinute, "deleted 1 hour ago"},
        {"2 h", 2 * kHour, "deleted 2 hours ago"},
        {"23 h 59 min", 23 * kHour + 59 * kMinute, "deleted 23 hours ago"},
        {"24 h", 24 * kHour, "deleted yesterday"},
        {"47 h 59 min", 47 * kHour + 59 * kMinute, "deleted yesterday"},
        {"48 h", 48 * kHour, "deleted 2 days ago"},
        {"400 days", 400 * 24 * kHour, "deleted 400 days ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An age of -5 minutes puts the deletion 5 minutes after kNow.
        const std::optional<qint64> deletedAt =
            c.ago ? std::optional<qint64>(kNow - *c.ago) : std::nullopt;
        EXPECT_EQ(deletedAge(deletedAt, kNow).toStdString(), c.text);
    }
}
