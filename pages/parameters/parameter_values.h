#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "resources/string_ids.h"

// Values typed into the write grids of both parameter pages, with the rules they share.
namespace parameter_values {

// The entries of the autocalibration rows, the value 0 first.
inline constexpr StringId kAutocalibrationTexts[] = {StringId::kAutocalibrationOff,
                                                     StringId::kAutocalibrationOn};

// The instrument and its sensors keep a serial number in eight characters.
inline constexpr int kSerialDigits = 8;

// A serial number typed into a serial row; negative or unreadable becomes 0.
int ParseSerial(std::string_view text);
// Whether a serial number is written whole in eight characters.
bool SerialFits(int64_t serial);
// "%08u" of a serial number; nothing when it does not fit, so it is never written cut.
std::optional<std::string> SerialText(int64_t serial);

// A whole number at the start of a text, or nothing.
std::optional<int64_t> ParseInteger(std::string_view text);

}  // namespace parameter_values
