/*
 * Decides whether a rating keeps a card on short steps measured in minutes, and on which one. The
 * card's state selects the list of steps; an empty result tells the caller that no step applies.
 */
#include "backend/scheduling/src/learning_steps.h"

#include <algorithm>
#include <cstddef>

namespace tarvelo::scheduling {

namespace {

std::optional<StepPlan> planOf(int minutes, int nextStep) {
    // A step of zero or fewer minutes counts as no step.
    if (minutes <= 0)
        return std::nullopt;
    return StepPlan{.minutes = minutes, .nextStep = nextStep};
}

} // namespace

std::optional<StepPlan> stepPlan(const Parameters& parameters, CardState state, int step,
                                 Rating rating) {
    const bool relearning = state == CardState::review || state == CardState::relearning;
    const auto& steps = relearning ? parameters.relearningSteps : parameters.learningSteps;
    const int count = static_cast<int>(steps.size());
    // A negative step is treated as the first, while one past the end gives no plan.
    step = std::max(step, 0);
    if (count == 0 || step >= count)
        return std::nullopt;
    auto minutesAt = [&](int index) { return static_cast<int>(steps[index].count()); };

    if (state == CardState::review)
        return rating == Rating::again ? planOf(minutesAt(step), 0) : std::nullopt;
    switch (rating) {
    case Rating::again:
        return planOf(minutesAt(0), 0);
    case Rating::hard: {
        // Halfway to the next step, or half as long again with a single step; halves round up.
        const int first = minutesAt(0);
        // Steps of 1 and 10 minutes give (1 + 10 + 1) / 2 = 6; a single step of 10 gives 31 / 2 =
        // 15.
        const int minutes = count == 1 ? (3 * first + 1) / 2 : (first + minutesAt(1) + 1) / 2;
        return planOf(minutes, step);
    }
    case Rating::good:
        return step + 1 < count ? planOf(minutesAt(step + 1), step + 1) : std::nullopt;
    case Rating::easy:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tarvelo::scheduling
