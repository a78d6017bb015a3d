/*
 * Works out what to write to a channel from its part of the profile: passport items for the sensor
 * and a raw block for the instrument. Small getters first settle each value, taking the profile's
 * own or the analyte range's, and feed both outputs. BuildWriteSets checks the serial number and
 * dates, fills the passport, then lays the checked groups over the block as read. wrSensor covers
 * analyte, unit, limits and identity; wrModbus covers the channel's settings and thresholds.
 * BuildWriteSets does not call UnitProblem or ManufacturerProblem, so its caller has to ask them
 * before writing.
 */
#include "commissioning/sensor_write_rules.h"

#include <algorithm>
#include <cstring>

#include "commissioning/serial_number.h"
#include "device/raw_bytes.h"
#include "domain/date_time.h"
#include "domain/sensor_type.h"
#include "modbus/register_map.h"
#include "modbus/sensor_vocabulary.h"

namespace commissioning {
namespace {

constexpr int kOxygen = 6;
constexpr float kDefaultThreshold = 1e8F;  // a profile threshold from here on asks for the default
constexpr float kOwnLimitFrom = -0.001F;   // a profile limit above this is the profile's own
constexpr uint8_t kMarkerValue = 255;
constexpr size_t kReservedWords = 5;
constexpr size_t kMaxManufacturerBytes = 64;

constexpr float SensorProfile::*kThresholdFields[kThresholds] = {
    &SensorProfile::thUp1, &SensorProfile::thUp2, &SensorProfile::thDn1, &SensorProfile::thDn2};

// The analyte's default thresholds in row order; oxygen alarms on a fall below its first.
std::array<float, kThresholds> DefaultThresholds(const SensorProfile& profile) {
    const AnalyteRange& range = RangeOf(profile);
    if (AnalyteOf(profile) == kOxygen) {
        // For oxygen the table's second threshold serves as the upper one and the first as the
        // lower one. kRangeLimit is -1, which StoreThresholds turns into the absent pattern.
        return {range.threshold2, kRangeLimit, range.threshold1, kRangeLimit};
    }
    return {range.threshold1, range.threshold2, kRangeLimit, kRangeLimit};
}

void StoreThresholds(RawBlock& block, const SensorProfile& profile) {
    for (int index = 0; index < kThresholds; ++index) {
        const float value = Threshold(profile, index);
        const size_t offset = channel_block::kUpperThreshold1 + 4 * static_cast<size_t>(index);
        if (value > 0) {
            StoreLeFloat(block, offset, value);
        } else {
            StoreLe32(block, offset, kAbsentBits);
        }
    }
}

void FillSensorBytes(RawBlock& block, const SensorProfile& profile) {
    block[channel_block::kAnalyte] = static_cast<uint8_t>(AnalyteOf(profile));
    block[channel_block::kUnits] = static_cast<uint8_t>(UnitCode(profile));
    StoreLeFloat(block, channel_block::kLowerLimit, LowLimit(profile));
    StoreLeFloat(block, channel_block::kUpperLimit, HighLimit(profile));
}

void FillChannelBytes(RawBlock& block, const SensorProfile& profile, int sensorType) {
    // Without a display unit in the profile, the units byte already in the block is used: the one
    // FillSensorBytes has just written, or the one passed in when the sensor group is off.
    block[channel_block::kDisplayUnits] = profile.printCode >= 0
                                              ? static_cast<uint8_t>(profile.printCode)
                                              : block[channel_block::kUnits];
    block[channel_block::kSensorType] = static_cast<uint8_t>(sensorType);
    block[channel_block::kPolling] = profile.enabled != 0 ? 1 : 0;
    block[channel_block::kAutoCalibration] = profile.autoc != 0 ? 1 : 0;
    block[channel_block::kPollType] = profile.fast != 0 ? 1 : 0;
    StoreThresholds(block, profile);
}

}  // namespace

int AnalyteOf(const SensorProfile& profile) {
    // An index of -1 becomes 0 and one past the end becomes the last analyte, so lookups with the
    // result stay inside the table.
    return std::clamp(profile.casIndex, 0, kAnalyteCount - 1);
}

const AnalyteRange& RangeOf(const SensorProfile& profile) {
    const AnalyteEntry& analyte = AnalyteTable[static_cast<size_t>(AnalyteOf(profile))];
    // The inner max keeps the upper bound at 0 for an analyte without ranges, because std::clamp
    // must not get an upper bound below the lower one.
    const int range = std::clamp(profile.rangeIndex, 0, std::max(analyte.rangeCount - 1, 0));
    return analyte.ranges[static_cast<size_t>(range)];
}

int UnitCode(const SensorProfile& profile) {
    return profile.utCode >= 0 ? profile.utCode : RangeOf(profile).unit;
}

int DisplayUnitCode(const SensorProfile& profile) {
    return profile.printCode >= 0 ? profile.printCode : RangeOf(profile).unit;
}

float LowLimit(const SensorProfile& profile) {
    // A limit of 0 is above -0.001 and stays the profile's own; -1 gives way to the range's lower
    // limit.
    return profile.cl > kOwnLimitFrom ? profile.cl : RangeOf(profile).low;
}

float HighLimit(const SensorProfile& profile) {
    return profile.ch > kOwnLimitFrom ? profile.ch : RangeOf(profile).high;
}

float& ThresholdField(SensorProfile& profile, int index) {
    // This is the stored value itself, before any default replaces it; an index outside 0 to 3 is
    // moved to the nearest end.
    return profile.*kThresholdFields[std::clamp(index, 0, kThresholds - 1)];
}

float Threshold(const SensorProfile& profile, int index) {
    const float own = profile.*kThresholdFields[index];
    // kResetThreshold, 1e9, is over the 1e8 mark and gives the default; 0 or a negative value is
    // under it and stays, meaning no threshold. The index is not clamped here and must be 0 to 3.
    return own < kDefaultThreshold ? own : DefaultThresholds(profile)[static_cast<size_t>(index)];
}

bool ManufacturerSendable(std::string_view name) {
    return !name.empty() && name.size() <= kMaxManufacturerBytes && IsSensorTextField(name);
}

std::optional<int> SensorType(const SensorReadValues& read) {
    if (!read.sensorRead || read.sensor.KS.valid == 0) {
        return std::nullopt;
    }
    return SensorTypeFromName(read.sensor.KS.texts[0]);
}

bool ChannelWritable(const SensorReadValues& read, int channel) {
    return SensorType(read).has_value() && read.channelRead &&
           read.device.channelValid[static_cast<size_t>(channel)];
}

std::optional<StringId> UnitProblem(const ProfileRecord& profile, int channel,
                                    const SensorReadValues& read) {
    const SensorProfile& sensor = profile.sensors[static_cast<size_t>(channel)];
    if (profile.wrSensor && !IsUnitAllowed(AnalyteOf(sensor), UnitCode(sensor))) {
        return StringId::kUnitsNotSupported;
    }
    // The display unit matters only if the channel block will be written, and BuildWriteSets
    // leaves the block out unless ChannelWritable holds.
    if (profile.wrModbus && ChannelWritable(read, channel) &&
        !IsUnitAllowed(AnalyteOf(sensor), DisplayUnitCode(sensor))) {
        return StringId::kDisplayUnitsNotSupported;
    }
    return std::nullopt;
}

std::optional<StringId> ManufacturerProblem(const ProfileRecord& profile, int channel) {
    const SensorProfile& sensor = profile.sensors[static_cast<size_t>(channel)];
    if (profile.wrSensor && !ManufacturerSendable(sensor.manufacturer)) {
        return StringId::kManufacturerNotSendable;
    }
    return std::nullopt;
}

SensorWriteSet ProfilePassport(const SensorProfile& profile) {
    SensorWriteSet set;
    set.CA = {std::string(AnalyteCas(AnalyteOf(profile))), 1};
    set.UT = {
        std::string(profile.utCode >= 0 ? UnitCodeName(profile.utCode)
                                        : RangeUnitCode(AnalyteOf(profile), profile.rangeIndex)),
        1};
    set.CL = {LowLimit(profile), 1};
    set.CH = {HighLimit(profile), 1};
    set.LE = {LelFactor(AnalyteOf(profile), profile.rangeIndex), 1};
    set.IM = {profile.manufacturer, 1};
    return set;
}

// The marker and the reserved words go with every block written.
RawBlock ProfileChannelBlock(const ProfileRecord& profile, int channel, RawBlock block,
                             int sensorType) {
    const SensorProfile& sensor = profile.sensors[static_cast<size_t>(channel)];
    // The sensor bytes go first because FillChannelBytes may take the display unit from the units
    // byte they set. With neither group on, only the marker and the reserved words change.
    if (profile.wrSensor) {
        FillSensorBytes(block, sensor);
    }
    if (profile.wrModbus) {
        FillChannelBytes(block, sensor, sensorType);
    }
    return MarkedChannelBlock(block);
}

void FollowAnalyte(SensorWriteSet& set) {
    // Only the flag is copied, so this has to run after the analyte's flag is settled; an analyte
    // switched off switches LE off too.
    set.LE.enabled = set.CA.enabled;
}

RawBlock MarkedChannelBlock(RawBlock block) {
    block[channel_block::kMarker] = kMarkerValue;
    for (size_t word = 0; word < kReservedWords; ++word) {
        StoreLe32(block, channel_block::kReserved + 4 * word, kAbsentBits);
    }
    return block;
}

std::optional<SensorWriteSets> BuildWriteSets(const SensorWriteRequest& request,
                                              const SensorReadValues& read) {
    SensorWriteSets sets;
    const ProfileRecord& profile = request.profile;
    const SensorProfile& sensor = profile.sensors[static_cast<size_t>(request.channel)];
    const bool writeSensor = read.sensorRead && profile.wrSensor;
    const auto serial = SerialText(request.serial);
    const auto production = ParseSensorDate(request.productionDate);
    const auto calibration = ParseSensorDate(request.calibrationDate);
    if (writeSensor && (!serial || !production || !calibration)) {
        return std::nullopt;
    }
    if (writeSensor) {
        sets.sensor = ProfilePassport(sensor);
        sets.sensor.IS = {*serial, 1};
        sets.sensor.DS = {*production, 1};
        sets.sensor.CD = {*calibration, 1};
    }
    // This is not a refusal: the sets come back with the passport at most and no channel block
    // filled in.
    if (!ChannelWritable(read, request.channel) || !(profile.wrSensor || profile.wrModbus)) {
        return sets;
    }
    const auto channel = static_cast<size_t>(request.channel);
    RawBlock block = read.device.channelBlocks[channel];
    // The serial number is known to be there: ChannelWritable needs a sensor that was read, so
    // with wrSensor on, writeSensor held and the check above has passed. With the group off, the
    // block keeps the serial number and calibration date as read.
    if (profile.wrSensor) {
        std::memcpy(&block[channel_block::kSerial], serial->data(), kSerialDigits);
        StoreLe32(block, channel_block::kCalibrationDate,
                  *ParseInstrumentDate(request.calibrationDate));
    }
    // ChannelWritable has already found a sensor type, so the 0 is never used.
    sets.device.channelBlocks[channel] =
        ProfileChannelBlock(profile, request.channel, block, SensorType(read).value_or(0));
    sets.device.writeChannel[channel] = true;
    return sets;
}

}  // namespace commissioning
