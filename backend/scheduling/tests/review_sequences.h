#pragma once

#include "backend/scheduling/src/card.h"
#include "backend/scheduling/src/parameters.h"

#include <cstdint>
#include <vector>

namespace tarvelo::scheduling::testing {

struct TimedRating {
    Rating rating = Rating::good;
    TimeMs at = 0;
};

// The ratings one new card gets, created at `start`, under parameterSets()[parameterSet].
struct ReviewSequence {
    int parameterSet = 0;
    TimeMs start = 0;
    std::vector<TimedRating> reviews;
};

// Parameter sets that between them take every path: the defaults, other retentions and
// maximum intervals, several or no (re)learning steps, steps of a day and more, no same-day
// rule, and weights of our own, some out of range.
std::vector<Parameters> parameterSets();

// `count` sequences drawn from `seed`. Most reviews fall near the card's due time, some early,
// on the same day or after a long absence; the due times come from `next` so that learning
// steps are answered when they are due.
std::vector<ReviewSequence> randomSequences(int count, std::uint64_t seed);

} // namespace tarvelo::scheduling::testing
