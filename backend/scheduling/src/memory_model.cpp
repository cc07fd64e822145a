/*
 * Computes how a card's stability and difficulty change with each rating, and how long to wait
 * before the next one. The constructor derives the forgetting curve from the weights; `initial`
 * covers a first rating and `next` later ones, choosing one of three stability rules. Results are
 * rounded to a fixed precision along the way, so moving or dropping a rounding step changes the
 * numbers.
 */
#include "backend/scheduling/src/memory_model.h"

#include "backend/scheduling/src/rounding.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::scheduling {

namespace {

int grade(Rating rating) {
    return static_cast<int>(rating);
}

double clampStability(double stability) {
    return std::clamp(stability, minimumStability, maximumStability);
}

} // namespace

// Members are initialised in declaration order, so _decay must be declared before _factor, and
// both before _intervalModifier. With a requested retention of 0.9 the modifier comes out at about
// 1, making the interval roughly the stability itself.
MemoryModel::MemoryModel(const Weights& weights, double requestRetention, bool shortTerm)
    : _w(weights)
    , _shortTerm(shortTerm)
    , _decay(-weights[20])
    // The curve is scaled so that recall is 90% after `stability` days.
    , _factor(roundTo8(std::exp(std::pow(_decay, -1) * std::log(0.9)) - 1))
    , _intervalModifier(roundTo8((std::pow(requestRetention, 1 / _decay) - 1) / _factor)) {}

MemoryState MemoryModel::initial(Rating rating) const {
    // Ratings run from 1 to 4, so the first four weights are the starting stabilities.
    return {.stability = std::max(_w[grade(rating) - 1], 0.1),
            .difficulty = std::clamp(initialDifficulty(rating), 1.0, 10.0)};
}

MemoryState MemoryModel::next(MemoryState state, int elapsedDays, double recall,
                              Rating rating) const {
    double stability = 0;
    // The same-day rule is tested first and so also covers "again"; it ignores `recall`. With
    // short-term mode off, a zero-day gap uses the ordinary rules.
    if (elapsedDays == 0 && _shortTerm)
        stability = sameDayStability(state.stability, rating);
    else if (rating == Rating::again)
        stability = forgetStability(state, recall);
    else
        stability = recallStability(state, recall, rating);
    return {.stability = stability, .difficulty = nextDifficulty(state.difficulty, rating)};
}

double MemoryModel::retrievability(int elapsedDays, double stability) const {
    return roundTo8(std::pow(1 + _factor * elapsedDays / stability, _decay));
}

int MemoryModel::intervalDays(double stability, int maximumDays) const {
    const double days = std::max(1.0, roundHalfUp(stability * _intervalModifier));
    // The cap is applied while the value is still a double, so a huge interval cannot overflow the
    // int. It comes last and therefore wins over the one-day minimum.
    return static_cast<int>(std::min(days, static_cast<double>(maximumDays)));
}

double MemoryModel::initialDifficulty(Rating rating) const {
    // For "again" the exponent is 0, so the result is just _w[4]. It is not clamped here:
    // `initial` clamps it, while nextDifficulty uses the raw value.
    return roundTo8(_w[4] - std::exp((grade(rating) - 1) * _w[5]) + 1);
}

double MemoryModel::nextDifficulty(double difficulty, Rating rating) const {
    // "Good" gives a delta of 0, leaving only the mean reversion.
    const double delta = -_w[6] * (grade(rating) - 3);
    // Damped near the top so that difficulty approaches 10 without reaching it.
    const double damped = difficulty + roundTo8(delta * (10 - difficulty) / 9);
    // Mean reversion towards the difficulty of a first "easy".
    const double reverted =
        roundTo8(_w[7] * initialDifficulty(Rating::easy) + (1 - _w[7]) * damped);
    return std::clamp(reverted, 1.0, 10.0);
}

double MemoryModel::recallStability(MemoryState state, double recall, Rating rating) const {
    const double hardPenalty = rating == Rating::hard ? _w[15] : 1;
    const double easyBonus = rating == Rating::easy ? _w[16] : 1;
    // With a recall of 1 the last exponential term is 0 and stability stays as it was. The factor
    // 11 - difficulty lets easy cards grow more than hard ones.
    const double growth = std::exp(_w[8]) * (11 - state.difficulty) *
                          std::pow(state.stability, -_w[9]) *
                          (std::exp((1 - recall) * _w[10]) - 1) * hardPenalty * easyBonus;
    return roundTo8(clampStability(state.stability * (1 + growth)));
}

double MemoryModel::forgetStability(MemoryState state, double recall) const {
    const double afterFailure = roundTo8(clampStability(
        _w[11] * std::pow(state.difficulty, -_w[12]) * (std::pow(state.stability + 1, _w[13]) - 1) *
        std::exp((1 - recall) * _w[14])));
    // A lapse never leaves more stability than the same-day rule would after "again".
    const double sameDayDrop = _shortTerm ? _w[17] * _w[18] : 0;
    const double sameDayFloor = roundTo8(state.stability / std::exp(sameDayDrop));
    // The same-day value acts as a ceiling on the result. With short-term mode off the drop is 0,
    // so that ceiling is the old stability.
    return std::min(std::max(sameDayFloor, minimumStability), afterFailure);
}

double MemoryModel::sameDayStability(double stability, Rating rating) const {
    const double increase =
        std::pow(stability, -_w[19]) * std::exp(_w[17] * (grade(rating) - 3 + _w[18]));
    // A pass on the same day never lowers stability.
    const double bounded = rating >= Rating::hard ? std::max(increase, 1.0) : increase;
    return roundTo8(clampStability(stability * bounded));
}

} // namespace tarvelo::scheduling
