#pragma once

#include <array>
#include <chrono>
#include <vector>

namespace tarvelo::scheduling {

// The 21 weights of the memory model, fitted on a large body of reviews. w[20] is the decay
// of the forgetting curve.
using Weights = std::array<double, 21>;

inline constexpr Weights defaultWeights = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                           0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                           1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

// How the scheduler plans; the defaults suit a learner with no history of their own.
struct Parameters {
    Weights weights = defaultWeights;
    // The chance of recall a review is planned for, in (0, 1].
    double requestRetention = 0.9;
    // The longest interval in days, at least 1.
    int maximumIntervalDays = 36500;
    // Steps a new card goes through before its first interval in days; an empty list sends it
    // to review at once.
    std::vector<std::chrono::minutes> learningSteps = {std::chrono::minutes(1),
                                                       std::chrono::minutes(10)};
    // Steps a forgotten card goes through before it is back in review.
    std::vector<std::chrono::minutes> relearningSteps = {std::chrono::minutes(10)};
    // Reviews on the same day change stability by the short-term rule; off, a card is planned
    // in whole days from its first rating on and the steps are not used.
    bool enableShortTerm = true;
    // Spreads intervals of 3 days and more by a few days so cards learnt together do not stay
    // together. The spread is drawn from the card and the review time, so the same review
    // always gives the same date.
    bool enableFuzz = false;
};

} // namespace tarvelo::scheduling
