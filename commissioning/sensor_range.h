#pragma once

#include "device/sensor_data.h"
#include "domain/sensor_range.h"
#include "modbus/register_map.h"

// The sensor's range on a channel: as its passport tells it where it was read, else as the
// instrument's channel block holds it.
SensorRange SensorRangeOf(const SensorData& data, const RawBlock& channelBlock);
