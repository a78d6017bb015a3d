#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include "device/loop_measurements.h"
#include "device/loop_settings.h"
#include "device/sensor_data.h"

// Slots of a calibration loop point.
namespace loop_slot {
inline constexpr size_t kConcentration = 0;
inline constexpr size_t kAdc = 1;
inline constexpr size_t kAmbientTemperature = 2;
inline constexpr size_t kHeaterTemperature = 3;
inline constexpr size_t kSensorResistance = 4;
inline constexpr size_t kVoltages = 5;  // shunt, heater, sensing layer
inline constexpr size_t kHeaterResistance = 8;
inline constexpr size_t kPwm = 9;
inline constexpr size_t kHumidity = 10;
inline constexpr size_t kCatalyticTemperatures = 11;  // two heaters
inline constexpr size_t kCatalyticResistances = 13;
inline constexpr size_t kCatalyticPowers = 15;  // two heaters and their difference
inline constexpr size_t kLastSensorSlot = 17;
inline constexpr size_t kFirstExtraSlot = 20;
}  // namespace loop_slot

// The point of one loop cycle: each polled quantity whose entry is valid, read as a decimal
// number, and the non-empty extra values.
SensorCalibrationLoopMeasurementsPoint BuildLoopPoint(
    const LoopSettings& settings, const SensorData& data,
    const std::array<std::string, kExtraValueCount>& extraValues);

// One line of the loop file: local time, then slots 0..17 and 20..31 after ";" each, empty
// when absent, decimal commas; ends in a line feed.
std::string LoopLogLine(const SensorCalibrationLoopMeasurementsPoint& point, std::time_t now);

// How long a cycle waits: the rest of the period counted from the previous cycle's start,
// nothing when that is over, the whole period before the first cycle.
std::chrono::milliseconds LoopWait(int32_t periodMs,
                                   std::chrono::steady_clock::duration sincePreviousStart,
                                   bool firstCycle);
