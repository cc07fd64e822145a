#pragma once

#include <string>

namespace tarvelo::testing {

// A JSON object whose "deep" key holds `depth` nested arrays, followed by another key, so a
// reader has to go past the nesting: the shape that overflowed the stack.
inline std::string deeplyNestedJson(int depth) {
    return "{\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"after\":1}";
}

} // namespace tarvelo::testing
