#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "device/sensor_data.h"

// One of the sensor's error-register texts: the error form of a reading.
struct SensorErrorField {
    std::string_view text;
    bool present = false;
};

inline constexpr size_t kSensorErrorFields = 7;

// The error forms of DT, ST, TH, RP, RH, SH and DW; views into data.
std::array<SensorErrorField, kSensorErrorFields> SensorErrorFields(const SensorData& data);
bool AnySensorErrorPresent(const SensorData& data);

// A text of "0" and "1" read as a binary number, last character bit 0; any character other
// than "1" leaves its bit clear, and characters beyond bit 31 count for nothing.
uint32_t ErrorBits(std::string_view text);
// The union of the bits of the present error texts.
uint32_t ErrorMask(const SensorData& data);
// One line per set bit, bit 0 first.
std::vector<std::string_view> ErrorTexts(uint32_t mask);
