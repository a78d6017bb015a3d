#include "device/loop_measurements.h"

#include <algorithm>

#include "device/raw_bytes.h"

SensorCalibrationLoopMeasurementsPoint BuildPollPoint(const DeviceData& data) {
    SensorCalibrationLoopMeasurementsPoint point;
    if (!data.deviceBlockValid || !data.statusValid || !data.valuesValid) {
        return point;
    }
    const size_t count = ChannelCount(data.deviceBlock);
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
