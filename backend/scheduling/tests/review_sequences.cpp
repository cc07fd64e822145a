/*
 * Provides the parameter sets and random review sequences that the reference comparison runs on.
 * Each sequence is played through our own scheduler while it is drawn, because the next review
 * time depends on when the card is due. A change in our due times can therefore change the
 * sequences too, even with the same seed.
 */
#include "backend/scheduling/tests/review_sequences.h"

#include "backend/scheduling/src/scheduler.h"
#include "backend/scheduling/src/utc_days.h"

#include <algorithm>
#include <random>

namespace tarvelo::scheduling::testing {

namespace {

using std::chrono::minutes;

constexpr TimeMs minute = msPerMinute;
constexpr TimeMs hour = 60 * minute;
constexpr TimeMs day = msPerDay;

// Used with two relearning steps, so clipping brings w[16] down to 6 and w[17] to about 0.600.
Weights weightsOfOurOwn() {
    Weights w = defaultWeights;
    w[0] = 0.4;
    w[2] = 3.1;
    w[8] = 1.5;
    w[16] = 7.5; // above its range
    w[17] = 2.4; // above its range, and above the bound several relearning steps set
    w[19] = 0.2;
    w[20] = 0.35;
    return w;
}

class SequenceDrawer {
public:
    explicit SequenceDrawer(std::uint64_t seed)
        : _random(seed) {}

    ReviewSequence draw(const std::vector<Scheduler>& schedulers) {
        ReviewSequence sequence;
        sequence.parameterSet = uniform(0, static_cast<int>(schedulers.size()) - 1);
        // 2015 to 2035, at any millisecond.
        sequence.start = uniform<TimeMs>(1'420'070'400'000, 2'051'222'400'000);
        const Scheduler& scheduler = schedulers[sequence.parameterSet];
        Card card = newCard(sequence.start);
        TimeMs last = sequence.start;
        const int length = uniform(1, 30);
        for (int i = 0; i < length; ++i) {
            // The time is drawn before the rating, and both use the same generator; swapping or
            // adding a draw changes everything drawn after it.
            const TimeMs at = reviewTime(last, card.dueAt);
            const Rating rating = drawRating();
            sequence.reviews.push_back({rating, at});
            card = scheduler.next(card, rating, at);
            last = at;
        }
        return sequence;
    }

private:
    // Half the reviews come within an hour of the due time, 15% are 1 to 60 days late, 15% fall
    // between the last review and the due time, 10% within a minute of the last review, and 10%
    // are 60 to 1000 days late. No time lies before `last`, which next() would reject.
    TimeMs reviewTime(TimeMs last, TimeMs due) {
        const int kind = uniform(0, 99);
        const TimeMs onTime = std::max(last, due);
        if (kind < 50)
            return onTime + uniform<TimeMs>(0, hour);
        if (kind < 65)
            return onTime + uniform<TimeMs>(day, 60 * day);
        // The upper bound must not be below the lower one, so a card due at `last` still gets a
        // range of 0 to 1 ms.
        if (kind < 80)
            return last + uniform<TimeMs>(0, std::max<TimeMs>(due - last, 1));
        if (kind < 90)
            return last + uniform<TimeMs>(0, minute);
        return onTime + uniform<TimeMs>(60 * day, 1000 * day);
    }

    // Gives 20% again, 15% hard, 50% good and 15% easy.
    Rating drawRating() {
        const int p = uniform(0, 99);
        if (p < 20)
            return Rating::again;
        if (p < 35)
            return Rating::hard;
        if (p < 85)
            return Rating::good;
        return Rating::easy;
    }

    template <typename T = int> T uniform(T low, T high) {
        return std::uniform_int_distribution<T>(low, high)(_random);
    }

    std::mt19937_64 _random;
};

} // namespace

// A sequence refers to its set by position, and the test calls this function again to look it up,
// so each call must return the same list in the same order.
std::vector<Parameters> parameterSets() {
    std::vector<Parameters> sets(6);
    sets[1].requestRetention = 0.8;
    sets[1].maximumIntervalDays = 365;
    // A high retention with a maximum of 30 days brings intervals to the cap, where the order of
    // the ratings and the maximum meet.
    sets[2].requestRetention = 0.97;
    sets[2].maximumIntervalDays = 30;
    sets[2].learningSteps = {minutes(1), minutes(5), minutes(60)};
    sets[2].relearningSteps = {minutes(10), minutes(120)};
    sets[3].enableShortTerm = false;
    // Without steps, a new or forgotten card gets an interval in days at once.
    sets[4].learningSteps = {};
    sets[4].relearningSteps = {};
    sets[5].weights = weightsOfOurOwn();
    sets[5].requestRetention = 0.85;
    // The second step of each list is a day or longer, which takes the card to review with a due
    // time set by the step.
    sets[5].learningSteps = {minutes(10), minutes(1440)};
    sets[5].relearningSteps = {minutes(30), minutes(2880)};
    return sets;
}

std::vector<ReviewSequence> randomSequences(int count, std::uint64_t seed) {
    std::vector<Scheduler> schedulers;
    for (const auto& parameters : parameterSets())
        schedulers.emplace_back(parameters);
    SequenceDrawer drawer(seed);
    std::vector<ReviewSequence> sequences;
    for (int i = 0; i < count; ++i)
        sequences.push_back(drawer.draw(schedulers));
    return sequences;
}

} // namespace tarvelo::scheduling::testing
