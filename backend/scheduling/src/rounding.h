#pragma once

#include <cmath>

namespace tarvelo::scheduling {

// Nearest integer, halves upwards (also for negative values), as the model's reference
// figures are rounded.
inline double roundHalfUp(double value) {
    const double floor = std::floor(value);
    return value - floor >= 0.5 ? floor + 1 : floor;
}

// Model values are kept to 8 decimals, so stored states compare exactly across machines
// whose last bits of exp and pow differ.
inline double roundTo8(double value) {
    constexpr double factor = 1e8;
    return roundHalfUp(value * factor) / factor;
}

} // namespace tarvelo::scheduling
