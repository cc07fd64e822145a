#pragma once

#include <cstdint>
#include <string>

namespace tarvelo::fuzzing {

// The generator of deep nesting: the input's first two bytes choose a depth (up to 262136)
// and whether arrays or objects nest; the rest of the input goes in at the bottom, and
// another key follows the nesting, so a reader must climb all the way out. Mutating bytes
// alone would take a very long time to reach depths that overflow a recursive reader.
inline std::string deeplyNested(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return {};
    const std::size_t depth = (std::size_t(data[0] & 0x7f) << 8 | data[1]) * 8;
    const bool objects = data[0] & 0x80;
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::string text = R"({"deep":)";
    text.reserve(text.size() + depth * (objects ? 6 : 2) + rest.size() + 16);
    for (std::size_t i = 0; i < depth; ++i)
        text += objects ? R"({"a":)" : "[";
    text += rest.empty() ? "0" : rest;
    for (std::size_t i = 0; i < depth; ++i)
        text += objects ? '}' : ']';
    text += R"(,"after":1})";
    return text;
}

} // namespace tarvelo::fuzzing
