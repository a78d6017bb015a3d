#pragma once

#include <cstdint>
#include <vector>

#include "device/device_data.h"
#include "device/sensor_data.h"
#include "history/history_records.h"

// The rows a write leaves in the history, built the same way for the parameter pages and the
// client: from what was read before the write, what was written and each item's result.
// Every item the write set enables gets a row, also when it failed or was not attempted; an
// item of a block written whole gets one only where its value changed (or was not known).

std::vector<ChangeRow> DeviceChanges(const DeviceData& before, const DeviceWriteSet& written,
                                     const WriteStatusTable& status);

// The sensor passport on channel (0..7) as read before and written.
std::vector<ChangeRow> SensorChanges(int32_t channel, const SensorData& before,
                                     const SensorWriteSet& written, const WriteStatusTable& status);

// A sensor write: the sensor's items, then those of its channel in the instrument written
// with it.
std::vector<ChangeRow> ChannelChanges(int32_t channel, const SensorData& sensorBefore,
                                      const DeviceData& deviceBefore, const SensorWriteSet& sensor,
                                      const DeviceWriteSet& device, const WriteStatusTable& status);

// The calibration point an internal-settings write kind sets, none for another setting.
std::optional<std::string> CalibrationPointOf(int32_t kind);
// The calibration row of a write of a calibration point to the sensor on channel (0..7),
// with the sensor's type and serial as read before.
CalibrationRow CalibrationOf(int32_t channel, const SensorData& sensor, std::string point,
                             std::string value, bool accepted);
// A factory save or load of the sensor's settings.
inline constexpr const char* kFactorySavePoint = "factory-save";
inline constexpr const char* kFactoryLoadPoint = "factory-load";

// The chamber climate the instrument read at a calibration point, where it was read.
void ChamberClimateOf(const DeviceData& data, CalibrationRow& row);

// The instrument a history record belongs to, from what the device read found; none before
// its serial number is known.
std::optional<InstrumentSeen> InstrumentOf(const DeviceData& data, std::string link);
