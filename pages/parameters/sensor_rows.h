#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commissioning/sensor_write_rules.h"
#include "config/profile.h"
#include "device/device_data.h"
#include "device/sensor_data.h"
#include "domain/quantity.h"
#include "resources/string_ids.h"

// The rows of the sensor parameters grid: how each value is edited and shown, where it
// lives in the channel's sensor part of the profile record, and the two write sets.
namespace sensor_rows {

inline constexpr int kRowCount = 19;

enum RowIndex : int {
    kSensorHeaderRow = 0,
    kSerialRow = 1,
    kProductionDateRow = 2,
    kCalibrationDateRow = 3,
    kAnalyteRow = 4,
    kRangeRow = 5,
    kUnitRow = 6,
    kHighLimitRow = 7,
    kLowLimitRow = 8,
    kManufacturerRow = 9,
    kChannelHeaderRow = 10,
    kEnabledRow = 11,
    kAutocalibrationRow = 12,
    kPollTypeRow = 13,
    kDisplayUnitRow = 14,
    kFirstThresholdRow = 15,  // upper 1, upper 2, lower 1, lower 2
};
using commissioning::kThresholds;

enum class Editor { Header, Serial, Date, List, Number, Text };

struct Row {
    StringId name;
    Editor editor;
};

const Row& RowAt(int row);
// Rows 0..9 belong to the sensor group, rows 10..18 to the channel group.
bool InSensorGroup(int row);

// The manufacturer text keeps at most this many characters.
inline constexpr int kManufacturerLength = 8;

// The entries of a list row; the range list is that of the analyte.
std::vector<std::string> ListTexts(int row, int analyte);

// The text column 2 shows for a row from the channel's profile values: the analyte's
// defaults where the profile asks for them.
std::string WriteText(const SensorProfile& profile, int row);

// A list row's chosen entry into the profile; a new analyte or range resets units, limits
// and thresholds to the defaults.
void ChooseEntry(SensorProfile& profile, int row, int entry);
// A typed number or text into the profile; a number has been checked by its row's quantity.
void TypeValue(SensorProfile& profile, int row, std::string_view text);
// What a number typed into a row may be: the serial number; the limits, each on its side of
// the other; the thresholds within the limits (0 is none). Nothing for the other rows.
std::optional<Quantity> RowQuantity(const SensorProfile& profile, int row);

// The write rules the grid follows, shared with the command line.
using ReadValues = commissioning::SensorReadValues;
using WriteRequest = commissioning::SensorWriteRequest;
using WriteSets = commissioning::SensorWriteSets;
using commissioning::BuildWriteSets;
using commissioning::ChannelWritable;
using commissioning::HighLimit;
using commissioning::LowLimit;
using commissioning::ManufacturerProblem;
using commissioning::SensorType;
using commissioning::Threshold;
using commissioning::UnitCode;
using commissioning::UnitProblem;

// The texts column 3 shows for the channel group from a channel block as read.
std::array<std::string, 8> ChannelTexts(const RawBlock& block);

// The write status item of the sensor serial number.
inline constexpr size_t kSerialItem = 0;

// The passport row of each sensor write status item, or nothing (the %НКПР factor).
std::optional<int> RowOfSensorItem(size_t item);

}  // namespace sensor_rows
