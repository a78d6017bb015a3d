#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The instrument and its sensors keep a serial number in eight characters.
namespace commissioning {

inline constexpr int kSerialDigits = 8;
inline constexpr int64_t kLargestSerial = 99999999;

// Whether a serial number is written whole in eight characters.
bool SerialFits(int64_t serial);
// "%08u" of a serial number; nothing when it does not fit, so it is never written cut.
std::optional<std::string> SerialText(int64_t serial);
// A serial number given as text: exactly eight decimal digits, kept as given.
bool IsSerialText(std::string_view text);

}  // namespace commissioning
