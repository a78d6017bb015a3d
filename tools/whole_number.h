#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

// A command-line number: decimal digits only, the whole text, within [low, high].
inline std::optional<int64_t> WholeNumber(std::string_view text, int64_t low, int64_t high) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}
