/*
 * Tests the scheduler through whole reviews: a test builds a Scheduler from parameters, rates a
 * card that starts as new, and looks at the card that comes back. The main paths are compared as
 * exact text; the other plans are held to properties such as whole days, rising waits and a
 * bounded spread. Times are fixed offsets from one start, so no result depends on the clock. The
 * last test feeds in what has to end in SchedulingError.
 */
#include "backend/scheduling/src/scheduler.h"
#include "backend/scheduling/src/utc_days.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tarvelo::scheduling {
namespace {

using std::chrono::minutes;

constexpr TimeMs minute = msPerMinute;
constexpr TimeMs day = msPerDay;
// 2026-03-02 08:00:00.250 UTC.
constexpr TimeMs start = 1'772'438'400'250;

// `at` is an absolute time, not the wait since the rating before, so a list has to run forward:
// the scheduler refuses a review earlier than the card's last one.
struct TimedRating {
    Rating rating;
    TimeMs at;
};

// Replays the ratings on a card created at `start`, feeding each answered card into the next
// rating; an empty list gives the new card itself. History and tested review should use the same
// scheduler, since its parameters shape both.
Card afterRatings(const Scheduler& scheduler, const std::vector<TimedRating>& ratings) {
    Card card = newCard(start);
    for (const auto& [rating, at] : ratings)
        card = scheduler.next(card, rating, at);
    return card;
}

const char* nameOf(CardState state) {
    switch (state) {
    case CardState::isNew:
        return "new";
    case CardState::learning:
        return "learning";
    case CardState::review:
        return "review";
    case CardState::relearning:
        return "relearning";
    }
    // Reached only by a value outside the four states. Without a default case the compiler can
    // warn when a state is added but not named here.
    return "?";
}

// The card as one line, its due time relative to its last review.
std::string describe(const Card& card) {
    const TimeMs wait = card.dueAt - card.lastReviewAt.value_or(start);
    // Only an exact multiple of a day prints as days; other waits print as minutes with the rest
    // cut off, so 600,000 ms gives 10m and 90 seconds gives 1m. A wait of zero would read 0d.
    const std::string due =
        wait % day == 0 ? std::to_string(wait / day) + "d" : std::to_string(wait / minute) + "m";
    char text[200];
    std::snprintf(text, sizeof text, "%s step %d reps %d lapses %d due +%s s %.8f d %.8f",
                  nameOf(card.state), card.step, card.reps, card.lapses, due.c_str(),
                  card.stability, card.difficulty);
    return text;
}

Parameters withMaximumInterval(int days) {
    Parameters parameters;
    parameters.maximumIntervalDays = days;
    return parameters;
}

Parameters withRetention(double retention) {
    Parameters parameters;
    parameters.requestRetention = retention;
    return parameters;
}

// Expected figures as ts-fsrs 5.4.2 gives them for the same reviews, but for easy at the
// maximum interval, which ts-fsrs plans a day past it.
TEST(Scheduler, MainPathsPlanAsTheModelSays) {
    const std::vector<TimedRating> firstEasy = {{Rating::easy, start}};
    const std::vector<TimedRating> lapsed = {{Rating::easy, start},
                                             {Rating::again, start + 8 * day}};
    const std::vector<TimedRating> firstGood = {{Rating::good, start}};
    struct Case {
        const char* name;
        Parameters parameters;
        std::vector<TimedRating> before;
        TimedRating review;
        const char* expected;
    };
    // At the default retention the expected review waits are the stability rounded to whole days:
    // 38.905 gives 39d and 26.704 gives 27d. At a retention of 0.8 the same first stability,
    // 8.2956, gives 28d instead of 8d. The maximum shortens the wait alone, so the 30-day cases
    // still expect stabilities of 38.905 and 65.624. Hard on a new card waits the middle of the 1
    // and 10 minute steps, 5.5, rounded up to 6.
    const Case cases[] = {
        {"new, again: first step",
         {},
         {},
         {Rating::again, start},
         "learning step 0 reps 1 lapses 0 due +1m s 0.21200000 d 6.41330000"},
        {"new, hard: halfway to the second step",
         {},
         {},
         {Rating::hard, start},
         "learning step 0 reps 1 lapses 0 due +6m s 1.29310000 d 5.11217071"},
        {"new, good: second step",
         {},
         {},
         {Rating::good, start},
         "learning step 1 reps 1 lapses 0 due +10m s 2.30650000 d 2.11810397"},
        {"new, easy: straight to review",
         {},
         {},
         {Rating::easy, start},
         "review step 0 reps 1 lapses 0 due +8d s 8.29560000 d 1.00000000"},
        {"last learning step, good: graduates",
         {},
         firstGood,
         {Rating::good, start + 10 * minute},
         "review step 0 reps 2 lapses 0 due +2d s 2.30650000 d 2.11121424"},
        {"last learning step, again: back to the first",
         {},
         firstGood,
         {Rating::again, start + 10 * minute},
         "learning step 0 reps 2 lapses 0 due +1m s 0.77508398 d 7.39450274"},
        {"review, again: a lapse",
         {},
         firstEasy,
         {Rating::again, start + 8 * day},
         "relearning step 0 reps 2 lapses 1 due +10m s 1.38863246 d 7.02698957"},
        {"review, hard: shorter than good",
         {},
         firstEasy,
         {Rating::hard, start + 8 * day},
         "review step 0 reps 2 lapses 0 due +27d s 26.70418346 d 4.01060897"},
        {"review, good",
         {},
         firstEasy,
         {Rating::good, start + 8 * day},
         "review step 0 reps 2 lapses 0 due +39d s 38.90515015 d 1.00000000"},
        {"review, easy: the easy bonus",
         {},
         firstEasy,
         {Rating::easy, start + 8 * day},
         "review step 0 reps 2 lapses 0 due +66d s 65.62422648 d 1.00000000"},
        {"relearning, good: back to review",
         {},
         lapsed,
         {Rating::good, start + 8 * day + 10 * minute},
         "review step 0 reps 3 lapses 1 due +1d s 1.42788168 d 7.01519095"},
        {"relearning, again: stays on the step",
         {},
         lapsed,
         {Rating::again, start + 8 * day + 10 * minute},
         "relearning step 0 reps 3 lapses 1 due +10m s 0.48248377 d 9.00802006"},
        {"good held to the maximum",
         withMaximumInterval(30),
         firstEasy,
         {Rating::good, start + 8 * day},
         "review step 0 reps 2 lapses 0 due +30d s 38.90515015 d 1.00000000"},
        {"easy held to the maximum too",
         withMaximumInterval(30),
         firstEasy,
         {Rating::easy, start + 8 * day},
         "review step 0 reps 2 lapses 0 due +30d s 65.62422648 d 1.00000000"},
        {"lower retention, longer interval",
         withRetention(0.8),
         {},
         {Rating::easy, start},
         "review step 0 reps 1 lapses 0 due +28d s 8.29560000 d 1.00000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Scheduler scheduler(c.parameters);
        const Card before = afterRatings(scheduler, c.before);
        EXPECT_EQ(describe(scheduler.next(before, c.review.rating, c.review.at)), c.expected);
    }
}

TEST(Scheduler, WithoutSameDayRuleEveryRatingPlansWholeDays) {
    Parameters parameters;
    parameters.enableShortTerm = false;
    const Scheduler scheduler(parameters);
    std::vector<TimeMs> waits;
    for (Rating rating : {Rating::again, Rating::hard, Rating::good, Rating::easy}) {
        const Card card = scheduler.next(newCard(start), rating, start);
        EXPECT_EQ(card.state, CardState::review);
        EXPECT_EQ((card.dueAt - start) % day, 0);
        waits.push_back(card.dueAt - start);
    }
    // A better answer always waits longer.
    EXPECT_TRUE(std::is_sorted(waits.begin(), waits.end()));
    // is_sorted also accepts equal neighbours. A set drops duplicates, so an unchanged count
    // proves that no two waits are equal and the order rises strictly.
    EXPECT_EQ(std::set<TimeMs>(waits.begin(), waits.end()).size(), waits.size());
}

TEST(Scheduler, RecallIsNinetyPercentAfterStabilityDays) {
    const Scheduler scheduler;
    Card card = scheduler.next(newCard(start), Rating::easy, start);
    EXPECT_EQ(scheduler.retrievability(newCard(start), start), 0);
    EXPECT_EQ(scheduler.retrievability(card, start), 1);
    // Stability is the number of days after which recall falls to 90 percent, so setting it to 10
    // by hand makes the value at day 10 known without further ratings.
    card.stability = 10;
    EXPECT_NEAR(scheduler.retrievability(card, start + 10 * day), 0.9, 1e-8);
}

TEST(Scheduler, FuzzSpreadsLongIntervalsTheSameWayEachTime) {
    Parameters parameters;
    parameters.enableFuzz = true;
    const Scheduler fuzzed(parameters);
    const Scheduler plain;
    std::set<TimeMs> dueTimes;
    for (int i = 0; i < 50; ++i) {
        // Shifts the whole history by 7,919 ms a round, giving 50 different review times within
        // about 6.5 minutes, with the same ratings and gaps.
        const TimeMs at = start + i * 7919;
        // The plain scheduler makes the card both sides start from, so the two plans differ only
        // by the fuzz of the last review.
        const Card card = plain.next(newCard(at), Rating::easy, at);
        const TimeMs review = at + 8 * day;
        const Card planned = plain.next(card, Rating::good, review);
        const Card spread = fuzzed.next(card, Rating::good, review);
        EXPECT_EQ(fuzzed.next(card, Rating::good, review), spread);
        // 39 days give a range of 39 ± 4.
        EXPECT_LE(std::abs(spread.dueAt - planned.dueAt), 4 * day);
        // Stores the wait rather than the due time: due times differ anyway because the start
        // moves, and would pass the check below without any fuzz.
        dueTimes.insert(spread.dueAt - review);
    }
    EXPECT_GT(dueTimes.size(), 3u);
}

TEST(Scheduler, RefusesWhatItCannotPlan) {
    const auto withSteps = [](std::vector<minutes> steps) {
        Parameters parameters;
        parameters.learningSteps = std::move(steps);
        return parameters;
    };
    const auto withWeight = [](int index, double value) {
        Parameters parameters;
        parameters.weights[index] = value;
        return parameters;
    };
    // Each entry spoils one parameter. NAN needs its own case because ordered comparisons with it
    // are false, so a plain range check can let it through.
    const Parameters refused[] = {withRetention(0),         withRetention(1.2),
                                  withRetention(NAN),       withMaximumInterval(0),
                                  withSteps({minutes(-1)}), withWeight(3, INFINITY)};
    for (const auto& parameters : refused)
        EXPECT_THROW(Scheduler{parameters}, SchedulingError);

    const Scheduler scheduler;
    const Card reviewed = scheduler.next(newCard(start), Rating::good, start);
    EXPECT_THROW(scheduler.next(reviewed, Rating::good, start - 1), SchedulingError);
    EXPECT_THROW(scheduler.next(reviewed, static_cast<Rating>(0), start), SchedulingError);
    EXPECT_THROW(scheduler.next(reviewed, static_cast<Rating>(5), start), SchedulingError);
    // This copy and the next spoil one field of a card the scheduler itself produced, so that the
    // refusal has a single cause.
    Card unknownState = reviewed;
    unknownState.state = static_cast<CardState>(7);
    EXPECT_THROW(scheduler.next(unknownState, Rating::good, start), SchedulingError);
    Card corrupt = reviewed;
    corrupt.stability = 0;
    EXPECT_THROW(scheduler.next(corrupt, Rating::good, start), SchedulingError);
}

} // namespace
} // namespace tarvelo::scheduling
