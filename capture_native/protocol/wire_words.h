#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <utility>

namespace tarvelo::capture_native::protocol {

// A table of an enum's words on the wire, one entry per value.
template <typename Value, std::size_t N>
using WireWords = std::array<std::pair<Value, const char*>, N>;

template <typename Value, std::size_t N>
QString wordOf(const WireWords<Value, N>& words, Value value) {
    for (const auto& [each, word] : words) {
        if (each == value)
            return QLatin1StringView(word);
    }
    return QString();
}

// Compared exactly; none for a word the table does not hold.
template <typename Value, std::size_t N>
std::optional<Value> valueOf(const WireWords<Value, N>& words, QStringView word) {
    for (const auto& [value, each] : words) {
        if (word == QLatin1StringView(each))
            return value;
    }
    return std::nullopt;
}

} // namespace tarvelo::capture_native::protocol
