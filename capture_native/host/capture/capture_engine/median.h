#pragma once

#include <optional>
#include <vector>

namespace tarvelo::host {

// The middle value, the mean of the two middle ones for an even count; none for no values.
std::optional<double> median(std::vector<double> values);

} // namespace tarvelo::host
