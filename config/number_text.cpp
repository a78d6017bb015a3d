/*
 * Reads the number at the start of a text and formats floats, using no locale-dependent call. Both
 * parsers first drop leading blanks and one plus sign, then clamp in a wider type before narrowing
 * the result.
 */
#include "config/number_text.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace {

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

// from_chars takes no leading plus; a minus stays for it to read.
std::string_view DropPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    return text;
}

// Keeps out "inf" and "nan", which from_chars would accept, so they read as 0.
bool StartsNumber(std::string_view text) {
    size_t i = !text.empty() && text.front() == '-' ? 1 : 0;
    return i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.');
}

}  // namespace

int ParseIntText(std::string_view text) {
    text = DropPlus(SkipBlanks(text));
    const bool negative = !text.empty() && text.front() == '-';
    int64_t value = 0;
    for (size_t i = negative ? 1 : 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The limit is one above the largest int because 2147483648 is valid after a minus.
        // Stopping here also keeps long digit runs from overflowing the 64-bit value.
        if (value > int64_t{std::numeric_limits<int>::max()} + 1) {
            break;  // already beyond any int; the clamp below decides
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

float ParseFloatText(std::string_view text) {
    text = DropPlus(SkipBlanks(text));
    if (!StartsNumber(text)) {
        return 0;
    }
    // Read as a double, "1e39" is still a finite number that the clamp below can compare with the
    // float range.
    double value = 0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc()) {
        return 0;
    }
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) {
        return std::numeric_limits<float>::max();
    }
    if (value < -kMax) {
        return std::numeric_limits<float>::lowest();
    }
    return static_cast<float>(value);
}

std::string FormatFloatText(float value) {
    // The largest float has 39 integer digits.
    char buffer[64];
    // A minus, 39 digits, the point and six decimals make 47 characters, so the buffer suffices.
    // 1e9 gives "1000000000.000000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}
