#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commissioning/serial_number.h"
#include "resources/string_ids.h"

// Values typed into the write grids of both parameter pages, with the rules they share.
namespace parameter_values {

// The entries of the autocalibration rows, the value 0 first.
inline constexpr StringId kAutocalibrationTexts[] = {StringId::kAutocalibrationOff,
                                                     StringId::kAutocalibrationOn};

using commissioning::kSerialDigits;

// A whole number at the start of a text, or nothing.
std::optional<int64_t> ParseInteger(std::string_view text);

}  // namespace parameter_values
