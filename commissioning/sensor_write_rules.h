#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "config/profile.h"
#include "device/device_data.h"
#include "device/sensor_data.h"
#include "domain/analyte_table.h"
#include "resources/string_ids.h"

// The rules by which a channel's sensor part of a profile record becomes the sensor's
// passport items and the instrument's channel block.
namespace commissioning {

inline constexpr int kThresholds = 4;  // upper 1, upper 2, lower 1, lower 2
inline constexpr float kRangeLimit = -1;
inline constexpr float kResetThreshold = 1e9F;

// The analyte code and range of a sensor part, within the analyte table.
int AnalyteOf(const SensorProfile& profile);
const AnalyteRange& RangeOf(const SensorProfile& profile);

// The unit and display unit codes to write, and the limits.
int UnitCode(const SensorProfile& profile);
int DisplayUnitCode(const SensorProfile& profile);
float LowLimit(const SensorProfile& profile);
float HighLimit(const SensorProfile& profile);
// A threshold's value in the profile, by index.
float& ThresholdField(SensorProfile& profile, int index);
// A threshold to write: the profile's, or the analyte's default; at most 0 means none.
float Threshold(const SensorProfile& profile, int index);

// A manufacturer's name the sensor keeps as one text: not empty, no comma, no line break or
// other control character, at most 64 bytes.
bool ManufacturerSendable(std::string_view name);

// What has been read of a channel.
struct SensorReadValues {
    const SensorData& sensor;
    bool sensorRead = false;
    const DeviceData& device;
    bool channelRead = false;
};

// The sensor type read from the sensor, or nothing.
std::optional<int> SensorType(const SensorReadValues& read);
// The channel block may be written: the sensor, its type and the channel block were read.
bool ChannelWritable(const SensorReadValues& read, int channel);

// A unit the analyte cannot be shown in stops the write with this text.
std::optional<StringId> UnitProblem(const ProfileRecord& profile, int channel,
                                    const SensorReadValues& read);
// A manufacturer's name the sensor cannot keep stops the write with this text.
std::optional<StringId> ManufacturerProblem(const ProfileRecord& profile, int channel);

// What is asked to write to a channel: the profile record, the sensor serial number and the
// two dates as typed ("dd.MM.yyyy").
struct SensorWriteRequest {
    const ProfileRecord& profile;
    int channel = 0;
    int serial = 0;
    std::string_view productionDate;
    std::string_view calibrationDate;
};

struct SensorWriteSets {
    SensorWriteSet sensor;
    DeviceWriteSet device;
};

// Both write sets of the checked groups, the channel block over the one as read. Nothing
// when the sensor group is to be written and a date is no date or the serial number does
// not fit in eight characters.
std::optional<SensorWriteSets> BuildWriteSets(const SensorWriteRequest& request,
                                              const SensorReadValues& read);

// The passport items of a sensor part without the identity items (serial number and dates),
// and the channel block of the checked groups over the block given, whose serial number and
// calibration date it keeps: the values a profile copies from one instrument to another.
SensorWriteSet ProfilePassport(const SensorProfile& profile);
RawBlock ProfileChannelBlock(const ProfileRecord& profile, int channel, RawBlock block,
                             int sensorType);
// The LE factor belongs to the analyte: it is written whenever the analyte is (the sensor
// keeps it only when it is optical, and the write leaves it out for other sensors).
void FollowAnalyte(SensorWriteSet& set);

// The block with the marker and the reserved words every channel block is written with.
RawBlock MarkedChannelBlock(RawBlock block);

}  // namespace commissioning
