/*
 * Converts serial numbers to zero-padded text and recognises such text.
 */
#include "commissioning/serial_number.h"

#include <algorithm>
#include <cstdio>

namespace commissioning {

bool SerialFits(int64_t serial) {
    return serial >= 0 && serial <= kLargestSerial;
}

std::optional<std::string> SerialText(int64_t serial) {
    if (!SerialFits(serial)) {
        return std::nullopt;
    }
    char text[16];
    // Serial 1234 becomes "00001234". The range check above keeps the cast lossless and the text
    // within eight digits.
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(serial));
    return std::string(text);
}

bool IsSerialText(std::string_view text) {
    return text.size() == static_cast<size_t>(kSerialDigits) &&
           std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace commissioning
