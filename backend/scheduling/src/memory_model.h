#pragma once

#include "backend/scheduling/src/card.h"
#include "backend/scheduling/src/parameters.h"

namespace tarvelo::scheduling {

// The bounds of stability, in days.
inline constexpr double minimumStability = 0.001;
inline constexpr double maximumStability = 36500;

struct MemoryState {
    double stability = 0;
    double difficulty = 0;
};

// The memory model's formulas: how stability and difficulty move with each rating, and the
// forgetting curve that turns stability into intervals.
class MemoryModel {
public:
    // `weights` must already be within their ranges; `requestRetention` in (0, 1].
    MemoryModel(const Weights& weights, double requestRetention, bool shortTerm);

    MemoryState initial(Rating rating) const;
    // The state after a review `elapsedDays` after the last one; `recall` is the chance of
    // recall at that moment.
    MemoryState next(MemoryState state, int elapsedDays, double recall, Rating rating) const;
    double retrievability(int elapsedDays, double stability) const;
    // Whole days until recall falls to the requested retention, from 1 to `maximumDays`.
    int intervalDays(double stability, int maximumDays) const;

private:
    double initialDifficulty(Rating rating) const;
    double nextDifficulty(double difficulty, Rating rating) const;
    double recallStability(MemoryState state, double recall, Rating rating) const;
    double forgetStability(MemoryState state, double recall) const;
    double sameDayStability(double stability, Rating rating) const;

    Weights _w;
    bool _shortTerm;
    double _decay;
    double _factor;
    double _intervalModifier;
};

} // namespace tarvelo::scheduling
