#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "device/device_data.h"
#include "resources/string_ids.h"

class Engine;

// What the measurement page shows of the instrument, as texts and cell states, decided on a
// snapshot of the measurement part of the device data.

// The device data and link state as one refresh sees them.
struct MeasurementSnapshot {
    int linkState = 0;
    DeviceData data;
};

// Copied under the engine's data lock; nothing is formatted while it is held.
MeasurementSnapshot TakeMeasurementSnapshot(Engine& engine);

// Whether the link state is a connection problem (not configured, open failed, link error).
bool LinkProblem(int linkState);
// The channel table's empty-list text for this snapshot; fill tells whether rows are shown.
struct ChannelTableMode {
    StringId emptyText;
    bool fill;
};
ChannelTableMode ChannelTableModeOf(const MeasurementSnapshot& snapshot);

// The channels shown: none without a device block, at most eight.
size_t ShownChannels(const DeviceData& data);

std::string AnalyteCell(const DeviceData& data, size_t channel);
// The reading with its units, empty without a usable reading.
std::string ReadingCell(const DeviceData& data, size_t channel);
std::string StateCell(const DeviceData& data, size_t channel);
// The row's status byte, 0 while the status is not read.
uint8_t RowStatus(const DeviceData& data, size_t channel);

enum class RowShade { Normal, Alarm, Off };
RowShade ChannelShade(const DeviceData& data, size_t channel);

// The graph name of a channel: analyte and units, when the channel is shown and switched on.
std::optional<std::string> GraphName(const DeviceData& data, size_t channel);

// The environment table's rows: a heading, chamber temperature and humidity, a heading,
// battery state, voltage and two temperatures.
inline constexpr size_t kEnvironmentRows = 8;
std::array<std::string, kEnvironmentRows> EnvironmentCells(const DeviceData& data);
bool EnvironmentAlarm(const DeviceData& data, size_t row);
