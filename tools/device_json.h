#pragma once

#include "device/device_data.h"
#include "tools/json_writer.h"

// DeviceData as JSON: every field with its valid flag, a value that was not read written as
// null; the device block word by word under the device page's names.
void WriteDeviceData(JsonWriter& json, const DeviceData& data);
// The channels the status and value registers hold: those of the device block when it was
// read, else all the data model has.
size_t MeasuredChannels(const DeviceData& data);
// The live measurement fields only.
void WriteMeasurements(JsonWriter& json, const DeviceData& data);
// The outcome of each write item that was attempted, sensor items under write-sensor's keys.
void WriteItemStatuses(JsonWriter& json, const WriteStatusTable& status);
