#pragma once

#include "config/profile.h"
#include "device/device_data.h"
#include "device/sensor_data.h"

// A profile record taken from an instrument: what its device block and a channel's sensor
// passport and channel block hold, in the form the parameter pages write them.
namespace commissioning {

// The device part from the device block as read; the rest of base stays.
DeviceProfile DeviceProfileOf(const RawBlock& block, DeviceProfile base);
// A channel's sensor part from the sensor's passport and the channel block as read. The
// limits, units and thresholds are taken as the instrument holds them, not as defaults.
SensorProfile SensorProfileOf(const SensorData& sensor, const RawBlock& channel);

}  // namespace commissioning
