#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

// A command-line number: the whole text, decimal digits or "0x" and hexadecimal digits (a
// leading zero never makes it octal), within [low, high].
inline std::optional<int64_t> WholeNumber(std::string_view text, int64_t low, int64_t high) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || text.front() == '-' || error != std::errc() ||
        end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}
