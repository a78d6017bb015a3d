#pragma once

#include <string>
#include <utility>
#include <vector>

#include "device/device_data.h"

// What write-device was asked to write: the items of a device write set, and the device
// block words to change in the block as read.
struct DeviceWriteRequest {
    DeviceWriteSet set;
    std::vector<std::pair<DeviceWord, uint32_t>> words;
};

struct DeviceWriteParse {
    DeviceWriteRequest request;
    std::string error;  // empty when every KEY=VALUE was understood
};

DeviceWriteParse ParseDeviceWrite(const std::vector<std::string>& assignments);

// block with the requested words changed.
RawBlock WithWords(RawBlock block, const DeviceWriteRequest& request);
