/*
 * Turns the channel readings of one polling cycle into a history point and tells whether a point
 * holds anything. BuildPollPoint leaves timeMs at 0, so the time has to be set separately.
 */
#include "device/loop_measurements.h"

#include <algorithm>
#include <chrono>

#include "device/raw_bytes.h"

SensorCalibrationLoopMeasurementsPoint BuildPollPoint(const DeviceData& data) {
    SensorCalibrationLoopMeasurementsPoint point;
    if (!data.deviceBlockValid || !data.statusValid || !data.valuesValid) {
        return point;
    }
    const size_t count = ChannelCount(data.deviceBlock);
    // A skipped channel leaves its slot unflagged instead of moving later ones up: channel 2
    // belongs to slot 22. Slot 31 is the last, so the count must not exceed 12.
    for (size_t i = 0; i < count; ++i) {
        const bool off = data.channelStatus[i] & channel_status::kOff;
        if (off || IsAbsent(data.channelValues[i])) {
            continue;
        }
        point.values[kFirstChannelSlot + i] = data.channelValues[i];
        point.valid[kFirstChannelSlot + i] = 1;
    }
    return point;
}

bool HasAnyValue(const SensorCalibrationLoopMeasurementsPoint& point) {
    return std::ranges::any_of(point.valid, [](int32_t flag) { return flag != 0; });
}

int64_t LoopClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
