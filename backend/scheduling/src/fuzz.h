#pragma once

#include "backend/scheduling/src/card.h"

namespace tarvelo::scheduling {

// A number in [0, 1) drawn from the card and the review time alone, so a review replayed
// gives the same date.
double fuzzDraw(const Card& card, TimeMs now);

// `days` moved by `draw` within a range that widens with the interval (about 15% for a week,
// 5% past three weeks), never below 2 days, never above `maximumDays`, and never back to a
// day already passed since the last review.
int fuzzedInterval(int days, int elapsedDays, int maximumDays, double draw);

} // namespace tarvelo::scheduling
