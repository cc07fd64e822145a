#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace tarvelo::backend::storage {

// Milliseconds since 1970: every time the backend stores or compares. Tests give their own.
using Clock = std::function<std::int64_t()>;

inline std::int64_t wallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace tarvelo::backend::storage
