/*
 * Sorts its by-value parameter and picks from the middle: 4, 1, 3, 2 gives 2.5, and 5, 1, 3 gives
 * 3.
 */
#include "capture_native/host/capture/capture_engine/median.h"

#include <algorithm>

namespace tarvelo::host {

std::optional<double> median(std::vector<double> values) {
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace tarvelo::host
