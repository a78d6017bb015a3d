/*
 * Parses a decimal integer at the front of a text and ignores what follows: "12ab" gives 12, while
 * "ab", " 12", an empty text or a number too large for 64 bits gives nothing.
 */
#include "pages/parameters/parameter_values.h"

#include <charconv>

namespace parameter_values {
std::optional<int64_t> ParseInteger(std::string_view text) {
    int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop == text.data()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace parameter_values
