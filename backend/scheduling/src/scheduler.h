#pragma once

#include "backend/scheduling/src/card.h"
#include "backend/scheduling/src/memory_model.h"
#include "backend/scheduling/src/parameters.h"

#include <stdexcept>

namespace tarvelo::scheduling {

// Parameters out of range, or a review the card cannot take (a rating outside 1-4, a review
// before the card's last one, a stored card in no known state or without its memory).
class SchedulingError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Plans the next review of a card from its rating (FSRS-6). Pure and thread-safe: it keeps no
// state of its own beyond the parameters.
class Scheduler {
public:
    // Throws SchedulingError when a parameter is out of range. Weights are clipped to the
    // ranges the model is defined for.
    explicit Scheduler(Parameters parameters = {});

    const Parameters& parameters() const { return _parameters; }

    // The card after it was rated at `now`. Days between reviews are counted by UTC dates.
    // Throws SchedulingError for a rating outside 1-4 or `now` before the card's last review.
    Card next(const Card& card, Rating rating, TimeMs now) const;

    // The chance of recall of a card at `now`: 0 for a card never reviewed.
    double retrievability(const Card& card, TimeMs now) const;

private:
    Parameters _parameters;
    MemoryModel _model;
};

} // namespace tarvelo::scheduling
