/*
 * Moves each weight into a fixed range, after rejecting those that are not finite. Two upper
 * bounds are not fixed: with more than one relearning step, those of w[17] and w[18] are worked
 * out from three other weights and the number of steps.
 */
#include "backend/scheduling/src/weight_ranges.h"

#include "backend/scheduling/src/memory_model.h"
#include "backend/scheduling/src/rounding.h"
#include "backend/scheduling/src/scheduler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvelo::scheduling {

namespace {

constexpr double maximumInitialStability = 100;
constexpr double sameDayCeiling = 2;

using Range = std::pair<double, double>;

// Without short-term scheduling w[19] may be 0; with it, the lower bound is 0.01.
std::array<Range, 21> ranges(bool shortTerm) {
    constexpr Range initial{minimumStability, maximumInitialStability};
    return {{initial,
             initial,
             initial,
             initial,
             {1, 10},
             {0.001, 4},
             {0.001, 4},
             {0.001, 0.75},
             {0, 4.5},
             {0, 0.8},
             {0.001, 3.5},
             {0.001, 5},
             {0.001, 0.25},
             {0.001, 0.9},
             {0, 4},
             {0, 1},
             {1, 6},
             {0, sameDayCeiling},
             {0, sameDayCeiling},
             {shortTerm ? 0.01 : 0, 0.8},
             {0.1, 0.8}}};
}

double clampTo(double value, Range range) {
    return std::clamp(value, range.first, range.second);
}

} // namespace

Weights clippedWeights(const Weights& weights, std::size_t relearningSteps, bool shortTerm) {
    for (double w : weights) {
        if (!std::isfinite(w))
            throw SchedulingError("A scheduling weight is not a finite number.");
    }
    auto bounds = ranges(shortTerm);
    if (relearningSteps > 1) {
        // These three are clamped before use so that both logarithms get a positive argument:
        // w[11] and w[13] are then at least 0.001.
        const double w11 = clampTo(weights[11], bounds[11]);
        const double w13 = clampTo(weights[13], bounds[13]);
        const double w14 = clampTo(weights[14], bounds[14]);
        // With the default weights and two steps, room is about 0.361 and the ceiling about 0.600,
        // so w[17] at 0.5425 stays. Three steps give about 0.490 and would lower it. A negative
        // room counts as 0 and ends at the floor of 0.01.
        const double room = -(std::log(w11) + std::log(std::pow(2, w13) - 1) + w14 * 0.3) /
                            static_cast<double>(relearningSteps);
        const double ceiling =
            std::clamp(roundTo8(std::sqrt(std::max(room, 0.0))), 0.01, sameDayCeiling);
        bounds[17].second = ceiling;
        bounds[18].second = ceiling;
    }
    Weights clipped{};
    for (std::size_t i = 0; i < weights.size(); ++i)
        clipped[i] = clampTo(weights[i], bounds[i]);
    return clipped;
}

} // namespace tarvelo::scheduling
