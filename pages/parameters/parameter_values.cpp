#include "pages/parameters/parameter_values.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace parameter_values {
namespace {

constexpr int64_t kLargestSerial = 99999999;  // eight characters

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

}  // namespace parameter_values
