/*
 * Turns typed text into a number in two steps. SplitNumber checks the characters and cuts the text
 * into parts, and TypedNumberText puts them together again with a point. TypedNumber converts that
 * result, while IsTypedNumberPrefix asks only whether the split worked, so unfinished input passes
 * there.
 */
#include "text/typed_number.h"

#include <charconv>

#include "text/plain_text.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSeparator(char c) {
    return c == '.' || c == ',';
}

// The parts of a number text: sign, whole digits, fraction digits. Nothing when a character
// is out of place; the digits may both be empty.
struct NumberParts {
    // The views below point into the text that was split and hold only as long as it does.
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
    bool separator = false;
};

std::optional<NumberParts> SplitNumber(std::string_view text, NumberKind kind) {
    NumberParts parts;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        parts.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    parts.whole = text.substr(0, i);
    if (i < text.size() && IsSeparator(text[i])) {
        // Refused at the separator itself, so even "15," does not pass in a whole-number field.
        if (kind == NumberKind::kWhole) {
            return std::nullopt;
        }
        parts.separator = true;
        // Steps over the separator first: in "12,5" it is at 2, so the fraction starts at 3.
        const size_t start = ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
        }
        parts.fraction = text.substr(start, i - start);
    }
    // Anything left over is out of place: a letter, a blank inside, a second sign or a second
    // separator.
    if (i != text.size()) {
        return std::nullopt;
    }
    return parts;
}

}  // namespace

std::optional<std::string> TypedNumberText(std::string_view text, NumberKind kind) {
    const std::optional<NumberParts> parts = SplitNumber(TrimBlanks(text), kind);
    // "-" and "," split well but hold no digit: good enough while typing, not as a number.
    if (!parts || (parts->whole.empty() && parts->fraction.empty())) {
        return std::nullopt;
    }
    std::string number = parts->negative ? "-" : "";
    number += parts->whole.empty() ? std::string_view("0") : parts->whole;
    if (!parts->fraction.empty()) {
        number += '.';
        number += parts->fraction;
    }
    return number;
}

std::optional<double> TypedNumber(std::string_view text, NumberKind kind) {
    const std::optional<std::string> number = TypedNumberText(text, kind);
    if (!number) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = number->data() + number->size();
    // Reads the rebuilt text, not the typed one: from_chars knows neither a comma nor a plus.
    const auto [stop, error] = std::from_chars(number->data(), end, value);
    // A number too large for a double gives nothing, although TypedNumberText accepts its digits.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

bool IsTypedNumberPrefix(std::string_view text, NumberKind kind) {
    return SplitNumber(TrimBlanks(text), kind).has_value();
}
