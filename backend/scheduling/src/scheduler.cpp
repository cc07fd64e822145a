/*
 * Turns a rating into the card's next memory state and due time. A Scheduler checks its parameters
 * and clips the weights once, when it is built. Each call of next() checks the card and hands it
 * to a short-lived Review, which works on a copy, so the caller's card stays as it was. With
 * short-term scheduling on, cards that are new, learning, relearning or just forgotten follow
 * steps in minutes and the remaining reviews are planned in days; with it off, every review is
 * planned in days.
 */
#include "backend/scheduling/src/scheduler.h"

#include "backend/scheduling/src/fuzz.h"
#include "backend/scheduling/src/learning_steps.h"
#include "backend/scheduling/src/utc_days.h"
#include "backend/scheduling/src/weight_ranges.h"

#include <array>
#include <cmath>
#include <utility>

namespace tarvelo::scheduling {

namespace {

constexpr std::array<Rating, 4> allRatings = {Rating::again, Rating::hard, Rating::good,
                                              Rating::easy};
constexpr int minutesPerDay = 1440;

int indexOf(Rating rating) {
    return static_cast<int>(rating) - 1;
}

// A retention, maximum or step out of range throws, but finite weights are moved into range
// without an error, so parameters() may return other weights than the caller passed. A step of
// zero minutes is accepted.
Parameters validated(Parameters parameters) {
    if (!std::isfinite(parameters.requestRetention) || parameters.requestRetention <= 0 ||
        parameters.requestRetention > 1)
        throw SchedulingError("The requested retention must be above 0 and at most 1.");
    if (parameters.maximumIntervalDays < 1)
        throw SchedulingError("The maximum interval must be at least one day.");
    for (const auto* steps : {&parameters.learningSteps, &parameters.relearningSteps}) {
        for (auto step : *steps) {
            if (step.count() < 0)
                throw SchedulingError("A learning step cannot be negative.");
        }
    }
    parameters.weights = clippedWeights(parameters.weights, parameters.relearningSteps.size(),
                                        parameters.enableShortTerm);
    return parameters;
}

// One rating of one card: the card before it, and what the review changes.
class Review {
public:
    // Keeps references to the parameters, the model and the card, so a Review must not outlive the
    // call that makes it. The fuzz draw is taken once here and shared by all four ratings.
    Review(const Parameters& parameters, const MemoryModel& model, const Card& card, Rating rating,
           TimeMs now)
        : _parameters(parameters)
        , _model(model)
        , _card(card)
        , _rating(rating)
        , _now(now)
        , _elapsedDays(card.state != CardState::isNew && card.lastReviewAt
                           ? utcDaysBetween(*card.lastReviewAt, now)
                           : 0)
        , _fuzzDraw(fuzzDraw(card, now)) {}

    Card result() const {
        Card next = _card;
        next.reps += 1;
        next.lastReviewAt = _now;
        if (_parameters.enableShortTerm)
            onSteps(next);
        else
            inWholeDays(next);
        return next;
    }

private:
    // New and forgotten cards go through their steps; review cards move in whole days.
    void onSteps(Card& next) const {
        // The switch reads the card as it was before the review. Memory is set before
        // followSteps() in each branch, because a card that has run out of steps gets its interval
        // from the new stability.
        switch (_card.state) {
        case CardState::isNew:
            setMemory(next, _model.initial(_rating));
            return followSteps(next, CardState::learning);
        case CardState::learning:
        case CardState::relearning:
            setMemory(next, afterReview(_rating, recall()));
            return followSteps(next, _card.state);
        case CardState::review:
            if (_rating == Rating::again) {
                setMemory(next, afterReview(_rating, recall()));
                // With steps on, a lapse is counted only when a card falls out of review; "again"
                // during relearning restarts no count and adds none.
                next.lapses += 1;
                return followSteps(next, CardState::relearning);
            }
            return toReview(next, reviewIntervals(false));
        }
    }

    // Without same-day steps every rating, the first too, plans a whole number of days, and
    // "again" on any card reviewed before is a lapse.
    void inWholeDays(Card& next) const {
        if (_card.state != CardState::isNew && _rating == Rating::again)
            next.lapses += 1;
        toReview(next, reviewIntervals(true));
    }

    void followSteps(Card& next, CardState stepState) const {
        const auto plan = stepPlan(_parameters, _card.state, _card.step, _rating);
        // A step shorter than a day keeps the card on its steps: 10 minutes makes it due at now +
        // 600,000 ms. A step of 1440 minutes or more moves the card to review, yet its due time
        // still comes from the step and its place in the steps is kept.
        if (plan && plan->minutes < minutesPerDay) {
            next.state = stepState;
            next.step = plan->nextStep;
            next.dueAt = _now + plan->minutes * msPerMinute;
            return;
        }
        next.state = CardState::review;
        if (plan) {
            next.step = plan->nextStep;
            next.dueAt = _now + plan->minutes * msPerMinute;
        } else {
            next.step = 0;
            next.dueAt = _now + interval(next.stability) * msPerDay;
        }
    }

    void toReview(Card& next, const std::array<std::pair<MemoryState, int>, 4>& planned) const {
        const auto& [memory, days] = planned[indexOf(_rating)];
        setMemory(next, memory);
        next.state = CardState::review;
        next.step = 0;
        next.dueAt = _now + days * msPerDay;
    }

    // Every rating's memory and interval, the intervals kept in the order of the ratings so
    // that a better answer never brings the card back sooner. "again" takes part only when
    // it too plans in days.
    std::array<std::pair<MemoryState, int>, 4> reviewIntervals(bool withAgain) const {
        std::array<std::pair<MemoryState, int>, 4> planned;
        const double r = recall();
        // Ratings that were not given are worked out too, since the interval of the given one
        // depends on its neighbours. Fuzz is already in these intervals, so the ordering below has
        // the last word over it.
        for (Rating rating : allRatings) {
            const auto memory =
                _card.state == CardState::isNew ? _model.initial(rating) : afterReview(rating, r);
            planned[indexOf(rating)] = {memory, interval(memory.stability)};
        }
        auto& [again, hard, good, easy] = planned;
        // Intervals of 5, 3, 3 and 3 days become 3, 4, 5 and 6: "again" is lowered to "hard", then
        // each better answer is pushed at least a day past the one before.
        if (withAgain) {
            again.second = std::min(again.second, hard.second);
            hard.second = std::max(hard.second, again.second + 1);
        } else {
            // "hard" is lowered to "good" rather than "good" raised to it: 12, 10 and 11 days for
            // hard, good and easy become 10, 11 and 12.
            hard.second = std::min(hard.second, good.second);
        }
        good.second = std::max(good.second, hard.second + 1);
        easy.second = std::max(easy.second, good.second + 1);
        // The maximum holds over the order: near it, better answers share the longest wait.
        for (auto& [memory, days] : planned)
            days = std::min(days, _parameters.maximumIntervalDays);
        return planned;
    }

    // Starts from the stored card, not from the one being built, so it gives independent results
    // for each rating.
    MemoryState afterReview(Rating rating, double r) const {
        return _model.next({.stability = _card.stability, .difficulty = _card.difficulty},
                           _elapsedDays, r, rating);
    }

    // A new card has no stability to put into the forgetting curve, so it is answered without
    // asking the model.
    double recall() const {
        if (_card.state == CardState::isNew)
            return 0;
        return _model.retrievability(_elapsedDays, _card.stability);
    }

    int interval(double stability) const {
        const int days = _model.intervalDays(stability, _parameters.maximumIntervalDays);
        if (!_parameters.enableFuzz || days < 3)
            return days;
        return fuzzedInterval(days, _elapsedDays, _parameters.maximumIntervalDays, _fuzzDraw);
    }

    static void setMemory(Card& next, MemoryState memory) {
        next.stability = memory.stability;
        next.difficulty = memory.difficulty;
    }

    const Parameters& _parameters;
    const MemoryModel& _model;
    const Card& _card;
    Rating _rating;
    TimeMs _now;
    int _elapsedDays;
    double _fuzzDraw;
};

} // namespace

Scheduler::Scheduler(Parameters parameters)
    : _parameters(validated(std::move(parameters)))
    , _model(_parameters.weights, _parameters.requestRetention, _parameters.enableShortTerm) {}

Card Scheduler::next(const Card& card, Rating rating, TimeMs now) const {
    if (static_cast<int>(rating) < 1 || static_cast<int>(rating) > 4)
        throw SchedulingError("A rating is again, hard, good or easy.");
    if (card.lastReviewAt && now < *card.lastReviewAt)
        throw SchedulingError("A card cannot be reviewed before its last review.");
    if (static_cast<int>(card.state) < 0 || static_cast<int>(card.state) > 3)
        throw SchedulingError("A card is new, learning, in review or relearning.");
    // Written as a negated "all in range" so that a NaN, which fails every comparison, is rejected
    // as well.
    if (card.state != CardState::isNew &&
        !(card.stability >= 0.001 && card.difficulty >= 1 && card.difficulty <= 10))
        throw SchedulingError("A reviewed card needs a stability and a difficulty.");
    return Review(_parameters, _model, card, rating, now).result();
}

double Scheduler::retrievability(const Card& card, TimeMs now) const {
    if (card.state == CardState::isNew || !card.lastReviewAt)
        return 0;
    // Unlike next(), a time before the last review is no error here; it counts as the day of that
    // review.
    const int days = std::max(utcDaysBetween(*card.lastReviewAt, now), 0);
    return _model.retrievability(days, card.stability);
}

} // namespace tarvelo::scheduling
