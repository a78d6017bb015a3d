#include "commissioning/instrument_profile.h"

#include <algorithm>
#include <cmath>

#include "commissioning/device_write_rules.h"
#include "device/raw_bytes.h"
#include "domain/analyte_table.h"
#include "text/number_text.h"

namespace commissioning {
namespace {

constexpr int kUnitCodes = kUnitCount - 1;  // without the fallback entry
constexpr float kSameLimit = 0.05F;         // the sensor keeps limits with one decimal

int AnalyteCode(const SensorData& sensor, const RawBlock& channel) {
    for (int analyte = 0; analyte < kAnalyteCount && sensor.CA.valid != 0; ++analyte) {
        if (sensor.CA.texts[0] == AnalyteCas(analyte)) {
            return analyte;
        }
    }
    return std::min<int>(channel[channel_block::kAnalyte], kAnalyteCount - 1);
}

// The unit the sensor names, else the one the channel block holds; one the analyte cannot be
// measured in would fail the profile's own checks, so the range's unit stands for it.
int UnitCodeOf(const SensorData& sensor, const RawBlock& channel, int analyte) {
    int unit = channel[channel_block::kUnits];
    for (int code = 0; code < kUnitCodes && sensor.UT.valid != 0; ++code) {
        if (sensor.UT.texts[0] == UnitCodeName(code)) {
            unit = code;
        }
    }
    return IsUnitAllowed(analyte, unit) ? unit : -1;
}

float Limit(const PlainEntry& entry, const RawBlock& channel, size_t offset) {
    return entry.valid != 0 ? ParseFloatText(entry.texts[0]) : LoadLeFloat(channel, offset);
}

// The analyte's range of that unit and those limits, else its first.
int RangeIndex(int analyte, int unit, float low, float high) {
    const AnalyteEntry& entry = AnalyteTable[static_cast<size_t>(analyte)];
    for (int range = 0; range < entry.rangeCount; ++range) {
        const AnalyteRange& r = entry.ranges[static_cast<size_t>(range)];
        if (r.unit == unit && std::fabs(r.high - high) < kSameLimit &&
            std::fabs(r.low - low) < kSameLimit) {
            return range;
        }
    }
    return 0;
}

// A threshold the instrument does not hold is none (0) in the profile.
float ThresholdOf(const RawBlock& channel, size_t offset) {
    if (LoadLe32(channel, offset) == kAbsentBits) {
        return 0;
    }
    return std::max(LoadLeFloat(channel, offset), 0.0F);
}

}  // namespace

DeviceProfile DeviceProfileOf(const RawBlock& block, DeviceProfile base) {
    for (const DeviceProfileWord& word : DeviceProfileWords()) {
        base.*word.field = static_cast<int>(DeviceBlockWord(block, word.word));
    }
    base.sensorsCount = static_cast<int>(ChannelCount(block));
    return base;
}

SensorProfile SensorProfileOf(const SensorData& sensor, const RawBlock& channel) {
    SensorProfile profile;
    profile.casIndex = AnalyteCode(sensor, channel);
    profile.utCode = UnitCodeOf(sensor, channel, profile.casIndex);
    profile.cl = Limit(sensor.CL, channel, channel_block::kLowerLimit);
    profile.ch = Limit(sensor.CH, channel, channel_block::kUpperLimit);
    profile.rangeIndex = RangeIndex(profile.casIndex, profile.utCode, profile.cl, profile.ch);
    if (sensor.IM.valid != 0) {
        profile.manufacturer = sensor.IM.texts[0];
    }
    profile.enabled = channel[channel_block::kPolling] != 0 ? 1 : 0;
    profile.autoc = channel[channel_block::kAutoCalibration] != 0 ? 1 : 0;
    profile.fast = channel[channel_block::kPollType] != 0 ? 1 : 0;
    const uint8_t display = channel[channel_block::kDisplayUnits];
    profile.printCode = IsUnitAllowed(profile.casIndex, display) ? display : -1;  // as the unit
    profile.thUp1 = ThresholdOf(channel, channel_block::kUpperThreshold1);
    profile.thUp2 = ThresholdOf(channel, channel_block::kUpperThreshold2);
    profile.thDn1 = ThresholdOf(channel, channel_block::kLowerThreshold1);
    profile.thDn2 = ThresholdOf(channel, channel_block::kLowerThreshold2);
    return profile;
}

}  // namespace commissioning
