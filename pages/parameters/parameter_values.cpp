#include "pages/parameters/parameter_values.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "domain/date_time.h"

namespace parameter_values {
namespace {

constexpr int64_t kLargestSerial = 99999999;  // eight characters
// The instrument counts seconds in 32 bits from 1970.
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2105;

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int month, int year) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<int64_t> ParseInteger(std::string_view text) {
    int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop == text.data()) {
        return std::nullopt;
    }
    return value;
}

int ParseSerial(std::string_view text) {
    const auto value = ParseInteger(text);
    if (!value || *value < 0) {
        return 0;
    }
    return static_cast<int>(std::min<int64_t>(*value, kLargestSerial));
}

bool SerialFits(int64_t serial) {
    return serial >= 0 && serial <= kLargestSerial;
}

std::optional<std::string> SerialText(int64_t serial) {
    if (!SerialFits(serial)) {
        return std::nullopt;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(serial));
    return std::string(text);
}

std::optional<uint32_t> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') {
        return std::nullopt;
    }
    const auto day = ParseInteger(text.substr(0, 2));
    const auto month = ParseInteger(text.substr(3, 2));
    const auto year = ParseInteger(text.substr(6, 4));
    if (!day || !month || !year || *month < 1 || *month > 12 || *year < kFirstYear ||
        *year > kLastYear) {
        return std::nullopt;
    }
    const int y = static_cast<int>(*year);
    const int m = static_cast<int>(*month);
    if (*day < 1 || *day > DaysInMonth(m, y)) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(DateToSeconds(0, 0, 0, static_cast<int>(*day), m, y - kFirstYear));
}

}  // namespace parameter_values
