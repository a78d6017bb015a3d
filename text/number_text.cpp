/*
 * Reads and writes numbers through from_chars and to_chars, which ignore the locale. The lenient
 * readers skip blanks, drop a plus and take the number at the start, while WholeDecimalText
 * insists that the number ends where the text does. Both kinds of decimal reading meet in
 * LeadingDouble, and the formatters share Written.
 */
#include "text/number_text.h"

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

// Keeps out "inf" and "nan", which from_chars would accept. A lone point passes here and is
// refused by from_chars.
bool StartsNumber(std::string_view text) {
    size_t i = !text.empty() && text.front() == '-' ? 1 : 0;
    return i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.');
}

// The number that from_chars reads at the start of text, and where it stopped.
std::optional<double> LeadingDouble(std::string_view text, const char** stop) {
    if (!StartsNumber(text)) {
        return std::nullopt;
    }
    double value = 0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc()) {
        return std::nullopt;
    }
    *stop = result.ptr;
    return value;
}

// An empty text means that the number did not fit the buffer.
std::string Written(const std::to_chars_result& result, char* begin) {
    return result.ec == std::errc() ? std::string(begin, result.ptr) : std::string();
}

}  // namespace

int ParseIntText(std::string_view text) {
    text = DropPlus(SkipBlanks(text));
    const bool negative = !text.empty() && text.front() == '-';
    int64_t value = 0;
    for (size_t i = negative ? 1 : 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // One more than the largest int is let through, because -2147483648 is a valid int.
        // Stopping just past that keeps the 64-bit value from overflowing however many digits
        // follow.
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

double ParseDoubleText(std::string_view text) {
    const char* stop = nullptr;
    // The stop position is not looked at: "12.5 V" reads as 12.5.
    return LeadingDouble(DropPlus(SkipBlanks(text)), &stop).value_or(0);
}

float ParseFloatText(std::string_view text) {
    const double value = ParseDoubleText(text);
    constexpr double kMax = std::numeric_limits<float>::max();
    // 1e39 fits a double but not a float; converting it unclamped would be undefined.
    if (value > kMax) {
        return std::numeric_limits<float>::max();
    }
    if (value < -kMax) {
        // lowest() is the most negative float; min() would be the smallest positive normal one.
        return std::numeric_limits<float>::lowest();
    }
    return static_cast<float>(value);
}

std::optional<double> WholeDecimalText(std::string_view text) {
    // Blanks are not skipped, so " 5" is refused.
    text = DropPlus(text);
    const char* stop = nullptr;
    const auto value = LeadingDouble(text, &stop);
    // For "12abc" the reading stops at "a", short of the end, so nothing is returned.
    if (!value || stop != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string FormatFixed(double value, int decimals) {
    // The largest double has 309 integer digits.
    char buffer[400];
    // Sign, 309 digits and the point leave room for 89 decimals even at the largest double.
    return Written(
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals),
        buffer);
}

std::string FormatFloatText(float value) {
    return FormatFixed(static_cast<double>(value), 6);
}

std::string FormatSignificant(double value, int digits) {
    char buffer[64];
    // Three digits of 1234567 give "1.23e+06"; trailing zeros are left out, so 0.5 stays "0.5".
    return Written(
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits),
        buffer);
}
