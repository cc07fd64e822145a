#pragma once

#include "backend/scheduling/src/parameters.h"

#include <cstddef>

namespace tarvelo::scheduling {

// The weights moved into the ranges the model is defined for. With several relearning steps
// the same-day weights are bounded further, so that relearning cannot raise stability above
// what the lapse left. Throws SchedulingError for a weight that is not finite.
Weights clippedWeights(const Weights& weights, std::size_t relearningSteps, bool shortTerm);

} // namespace tarvelo::scheduling
