#pragma once

#include "backend/scheduling/src/card.h"
#include "backend/scheduling/src/parameters.h"

#include <optional>

namespace tarvelo::scheduling {

// Where a rating moves a card on its learning or relearning steps.
struct StepPlan {
    int minutes = 0;
    int nextStep = 0;
};

// The step plan for a card in `state` on `step`, or nothing when the rating takes the card
// off its steps (past the last step, "easy", or no steps at all). A review card uses the
// relearning steps, and only "again" puts it on them.
std::optional<StepPlan> stepPlan(const Parameters& parameters, CardState state, int step,
                                 Rating rating);

} // namespace tarvelo::scheduling
