#pragma once

#include "backend/scheduling/src/card.h"

namespace tarvelo::scheduling {

inline constexpr TimeMs msPerMinute = 60'000;
inline constexpr TimeMs msPerDay = 86'400'000;

// Calendar days in UTC from `from` to `to`: a review late in the evening and one early the
// next morning are a day apart.
inline int utcDaysBetween(TimeMs from, TimeMs to) {
    auto dayOf = [](TimeMs t) { return t >= 0 ? t / msPerDay : -((-t + msPerDay - 1) / msPerDay); };
    return static_cast<int>(dayOf(to) - dayOf(from));
}

} // namespace tarvelo::scheduling
