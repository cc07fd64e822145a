/*
 * Checks how a word's scheduling state becomes a meter reading, how a level becomes a colour and
 * ring opacities, and how dates are shortened. The grading test feeds meterFor a stability and a
 * due time relative to a fixed kNow, and the tests after it cover meterLook without and with a
 * level. levelName turns levels into words, so that a failure is readable and a missing level can
 * be compared too.
 */
#include "tarvelo/src/word_book/meter.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tarvelo::word_book;
using tarvelo::api::WordFsrs;

namespace {

constexpr qint64 kNow = 1'700'000'000'000;
constexpr qint64 kDay = 86'400'000;

const char* levelName(std::optional<MeterLevel> level) {
    if (!level)
        return "none";
    // Indexed by the enum's value, so the names must stay in the order of MeterLevel's values,
    // counted from 0.
    static const char* const names[] = {"full", "mid", "low", "settled"};
    return names[int(*level)];
}

} // namespace

TEST(Meter, GradesAndLabelsTheDueTime) {
    struct Case {
        const char* name;
        double stability;
        qint64 ahead;
        const char* level;
        const char* label;
    };
    // Time left rounds up to whole days, and from 30 days on to months of 30: 44 / 30 = 1.47 gives
    // 1, and 75 / 30 = 2.5 gives 3, where rounding halves to even would give 2. A due word is full
    // whatever its stability; before that it is mid below 7, low from 7 to under 30 and settled
    // from 30.
    const Case cases[] = {
        {"due exactly now", 50, 0, "full", "Due now"},
        {"overdue, whatever the stability", 3, -5 * kDay, "full", "Due now"},
        {"1 ms ahead is a whole day", 3, 1, "mid", "in 1 day"},
        {"exactly one day", 3, kDay, "mid", "in 1 day"},
        {"one day and 1 ms", 3, kDay + 1, "mid", "in 2 days"},
        {"29 days and 1 ms are 30 days, a month", 3, 29 * kDay + 1, "mid", "in 1 month"},
        {"44 days", 3, 44 * kDay, "mid", "in 1 month"},
        {"45 days round away from zero", 3, 45 * kDay, "mid", "in 2 months"},
        {"75 days", 3, 75 * kDay, "mid", "in 3 months"},
        {"stability just under a week", 6.99, kDay, "mid", "in 1 day"},
        {"stability of a week", 7, kDay, "low", "in 1 day"},
        {"stability just under a month", 29.99, kDay, "low", "in 1 day"},
        {"stability of a month", 30, kDay, "settled", "in 1 day"},
        {"stability that is no number", std::numeric_limits<double>::quiet_NaN(), kDay, "mid",
         "in 1 day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeterReading reading = meterFor(WordFsrs{c.stability, kNow + c.ahead}, kNow);
        EXPECT_STREQ(levelName(reading.level), c.level);
        // A missing label reads as empty here and so fails, since the expected labels all have
        // text.
        EXPECT_EQ(reading.label.value_or(QString()).toStdString(), c.label);
    }
}

TEST(Meter, NoSchedulingStateGivesNoReadingAndTheFaintMutedMark) {
    const MeterReading reading = meterFor(std::nullopt, kNow);
    EXPECT_FALSE(reading.level);
    EXPECT_FALSE(reading.label);
    const MeterLook look = meterLook(std::nullopt);
    EXPECT_FALSE(look.accent);
    EXPECT_EQ(look.ringOpacities, (QList<qreal>{0.4, 0.4, 0.4}));
}

TEST(Meter, EachLevelHasItsColourAndRings) {
    struct Case {
        MeterLevel level;
        bool accent;
        QList<qreal> rings;
    };
    const Case cases[] = {
        {MeterLevel::full, true, {1.0, 1.0, 1.0}},
        {MeterLevel::mid, true, {1.0, 0.6, 0.55}},
        {MeterLevel::low, true, {1.0, 0.4, 0.25}},
        {MeterLevel::settled, false, {0.6, 0.6, 0.6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(levelName(c.level));
        const MeterLook look = meterLook(c.level);
        EXPECT_EQ(look.accent, c.accent);
        EXPECT_EQ(look.ringOpacities, c.rings);
    }
}

TEST(ShortDate, MonthAndDayInTheLocalZoneWithoutYear) {
    // A minute before midnight here and midnight itself below are the edges of a local day, so
    // reading them in another zone could give the neighbouring date.
    const qint64 fifthOfMarch =
        QDateTime(QDate(2024, 3, 5), QTime(23, 59), Qt::LocalTime).toMSecsSinceEpoch();
    const qint64 firstOfDecember =
        QDateTime(QDate(2023, 12, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    EXPECT_EQ(shortDate(fifthOfMarch).toStdString(), "Mar 5");
    EXPECT_EQ(shortDate(firstOfDecember).toStdString(), "Dec 1");
    // Zero and negative times give an empty text, not a date around 1970.
    EXPECT_EQ(shortDate(0).toStdString(), "");
    EXPECT_EQ(shortDate(-5).toStdString(), "");
}
