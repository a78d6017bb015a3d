#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/device_data.h"

// What the monitoring file tells after a poll cycle or a lost link.
struct PollSnapshot {
    std::string serial;  // the instrument's serial number, the label of every sample
    bool linkUp = false;
    // Seconds since 1970 of the last cycle read whole, if there was one.
    std::optional<int64_t> lastGoodCycle;
    DeviceData data;  // the readings; not shown while the link is down
};

// The snapshot in the Prometheus text exposition format, for the textfile collector of the
// node exporter: each channel's reading, state and threshold flags, the battery and chamber
// values, the time of the last good cycle and whether the link is up, all labelled with the
// instrument's serial number and, per channel, the channel number 1..8. While the link is
// down only the link state and the last good time are written, never stale readings.
std::string PrometheusText(const PollSnapshot& snapshot);
