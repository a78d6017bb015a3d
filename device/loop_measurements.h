#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "device/device_data.h"

// One point of the measurement history: 32 values with fixed meanings and their flags, and
// when it was added (steady-clock milliseconds), so that a drift is measured over real times.
struct SensorCalibrationLoopMeasurementsPoint {
    std::array<float, 32> values{};
    std::array<int32_t, 32> valid{};
    int64_t timeMs = 0;
};

// The steady clock the points are timed by, in milliseconds.
int64_t LoopClockMs();

// The measurement history, oldest point first.
using SensorCalibrationLoopMeasurements = std::deque<SensorCalibrationLoopMeasurementsPoint>;

// About 17 minutes at one point a second: the copy a graph takes on every update stays small.
inline constexpr size_t kMaxLoopPoints = 1000;
// Measurement polling puts channel i into slot 20 + i.
inline constexpr size_t kFirstChannelSlot = 20;
inline constexpr size_t kChannelSlots = 12;

// The point of one polling cycle: a channel counts only when the device block, the status
// and the values were read, the channel is below the channel count, is not switched off and
// has a value.
SensorCalibrationLoopMeasurementsPoint BuildPollPoint(const DeviceData& data);
bool HasAnyValue(const SensorCalibrationLoopMeasurementsPoint& point);
