#pragma once

#include <optional>
#include <vector>

#include "device/loop_measurements.h"

// Points carrying one value index; an empty entry leaves the value missing in that point.
inline SensorCalibrationLoopMeasurements PointsOf(int index,
                                                  const std::vector<std::optional<float>>& values) {
    SensorCalibrationLoopMeasurements points;
    for (const auto& value : values) {
        SensorCalibrationLoopMeasurementsPoint point;
        if (value) {
            point.values[static_cast<size_t>(index)] = *value;
            point.valid[static_cast<size_t>(index)] = 1;
        }
        points.push_back(point);
    }
    return points;
}
