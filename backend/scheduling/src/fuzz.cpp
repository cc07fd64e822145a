/*
 * Spreads review dates by a few days without real randomness. fuzzDraw hashes the card and review
 * time into a fraction, and fuzzedInterval uses such a fraction to pick a whole day from a range
 * around the interval.
 */
#include "backend/scheduling/src/fuzz.h"

#include "backend/scheduling/src/rounding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvelo::scheduling {

namespace {

std::uint64_t mix(std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

struct FuzzBand {
    double start;
    double end;
    double factor;
};

// Each band adds its factor times the days falling inside it. For 10 days: 1 + 0.15 × 4.5 + 0.1 ×
// 3 = 1.975, so the range is 8 to 12.
constexpr FuzzBand bands[] = {
    {2.5, 7, 0.15}, {7, 20, 0.1}, {20, std::numeric_limits<double>::infinity(), 0.05}};

} // namespace

double fuzzDraw(const Card& card, TimeMs now) {
    std::uint64_t h = mix(static_cast<std::uint64_t>(now));
    h = mix(h ^ static_cast<std::uint64_t>(card.reps));
    h = mix(h ^ std::bit_cast<std::uint64_t>(card.difficulty * card.stability));
    // The top 53 bits fit a double exactly, which keeps the result below 1.
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

int fuzzedInterval(int days, int elapsedDays, int maximumDays, double draw) {
    double delta = 1;
    for (const auto& band : bands)
        delta += band.factor * std::max(std::min<double>(days, band.end) - band.start, 0.0);
    const double interval = std::min(days, maximumDays);
    double lowest = std::max(2.0, roundHalfUp(interval - delta));
    const double highest = std::min(roundHalfUp(interval + delta), double(maximumDays));
    if (interval > elapsedDays)
        lowest = std::max(lowest, elapsedDays + 1.0);
    // The maximum wins over the lower limits: with a maximum of 1, both ends become 1.
    lowest = std::min(lowest, highest);
    return static_cast<int>(std::floor(draw * (highest - lowest + 1) + lowest));
}

} // namespace tarvelo::scheduling
