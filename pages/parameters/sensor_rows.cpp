#include "pages/parameters/sensor_rows.h"

#include <algorithm>
#include <cstring>

#include "device/raw_bytes.h"
#include "device/register_map.h"
#include "domain/analyte_table.h"
#include "domain/date_time.h"
#include "domain/sensor_type.h"
#include "domain/value_format.h"
#include "modbus/sensor_vocabulary.h"
#include "pages/parameters/parameter_values.h"
#include "resources/string_table.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace sensor_rows {
namespace {

using enum StringId;
using enum Editor;

constexpr Row kRows[kRowCount] = {
    {kRowSensorParameters, Header},
    {kRowSerialNumber, Serial},
    {kRowManufactureDate, Date},
    {kRowCalibrationDate, Date},
    {kRowAnalyteCode, List},
    {kRowRangeNumber, List},
    {kRowUnits, List},
    {kRowHighLimit, Number},
    {kRowLowLimit, Number},
    {kRowManufacturer, Text},
    {kRowChannelParameters, Header},
    {kRowChannelPolling, List},
    {kRowAutocalibration, List},
    {kRowPollType, List},
    {kRowDisplayUnits, List},
    {kRowUpperThreshold1, Number},
    {kRowUpperThreshold2, Number},
    {kRowLowerThreshold1, Number},
    {kRowLowerThreshold2, Number},
};

constexpr int kOxygen = 6;
constexpr int kUnitChoices = 5;            // unit codes 0..4
constexpr float kDefaultThreshold = 1e8F;  // a profile threshold from here on asks for the default
constexpr float kResetThreshold = 1e9F;
constexpr float kRangeLimit = -1;
constexpr float kOwnLimitFrom = -0.001F;  // a profile limit above this is the profile's own
constexpr uint8_t kMarkerValue = 255;
constexpr size_t kReservedWords = 5;

// The entry texts of the two-choice rows: the value 0 first.
constexpr StringId kEnabledTexts[] = {StringId::kPollingForbidden, StringId::kPollingAllowed};
constexpr StringId kPollTexts[] = {StringId::kPollEconomy, StringId::kPollStandard};

std::span<const StringId> TwoChoices(int row) {
    switch (row) {
        case kEnabledRow:
            return kEnabledTexts;
        case kAutocalibrationRow:
            return parameter_values::kAutocalibrationTexts;
        default:
            return kPollTexts;
    }
}

int Analyte(const SensorProfile& profile) {
    return std::clamp(profile.casIndex, 0, kAnalyteCount - 1);
}

const AnalyteRange& RangeOf(const SensorProfile& profile) {
    const AnalyteEntry& analyte = AnalyteTable[static_cast<size_t>(Analyte(profile))];
    const int range = std::clamp(profile.rangeIndex, 0, std::max(analyte.rangeCount - 1, 0));
    return analyte.ranges[static_cast<size_t>(range)];
}

// The analyte's default thresholds in row order; oxygen alarms on a fall below its first.
std::array<float, kThresholds> DefaultThresholds(const SensorProfile& profile) {
    const AnalyteRange& range = RangeOf(profile);
    if (Analyte(profile) == kOxygen) {
        return {range.threshold2, kRangeLimit, range.threshold1, kRangeLimit};
    }
    return {range.threshold1, range.threshold2, kRangeLimit, kRangeLimit};
}

constexpr float SensorProfile::*kThresholdFields[kThresholds] = {
    &SensorProfile::thUp1, &SensorProfile::thUp2, &SensorProfile::thDn1, &SensorProfile::thDn2};

std::string ThresholdText(float value) {
    return value > 0 ? FormatValue(value) : std::string(StringText(kNotSet));
}

int DisplayUnitCode(const SensorProfile& profile) {
    return profile.printCode >= 0 ? profile.printCode : RangeOf(profile).unit;
}

void ResetToDefaults(SensorProfile& profile) {
    profile.utCode = -1;
    profile.printCode = -1;
    profile.ch = kRangeLimit;
    profile.cl = kRangeLimit;
    for (int index = 0; index < kThresholds; ++index) {
        profile.*kThresholdFields[index] = kResetThreshold;
    }
}

int EntryOrZero(int entry, int count) {
    return entry >= 0 && entry < count ? entry : 0;
}

// "dd.MM.yyyy" as the sensor keeps dates: "dd:mm:yy".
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

void FillSensorSet(SensorWriteSet& set, const SensorProfile& profile, const std::string& serial,
                   const std::string& production, const std::string& calibration) {
    set.IS = {serial, 1};
    set.DS = {production, 1};
    set.CD = {calibration, 1};
    set.CA = {std::string(AnalyteCas(Analyte(profile))), 1};
    set.UT = {
        std::string(profile.utCode >= 0 ? UnitCodeName(profile.utCode)
                                        : RangeUnitCode(Analyte(profile), profile.rangeIndex)),
        1};
    set.CL = {LowLimit(profile), 1};
    set.CH = {HighLimit(profile), 1};
    set.LE = {LelFactor(Analyte(profile), profile.rangeIndex), 1};
    set.IM = {profile.manufacturer, 1};
}

void FillSensorBytes(RawBlock& block, const SensorProfile& profile, const std::string& serial,
                     uint32_t calibration) {
    block[channel_block::kAnalyte] = static_cast<uint8_t>(Analyte(profile));
    block[channel_block::kUnits] = static_cast<uint8_t>(UnitCode(profile));
    std::memcpy(&block[channel_block::kSerial], serial.data(), parameter_values::kSerialDigits);
    StoreLe32(block, channel_block::kCalibrationDate, calibration);
    StoreLeFloat(block, channel_block::kLowerLimit, LowLimit(profile));
    StoreLeFloat(block, channel_block::kUpperLimit, HighLimit(profile));
}

void FillChannelBytes(RawBlock& block, const SensorProfile& profile, int sensorType) {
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

const Row& RowAt(int row) {
    return kRows[std::clamp(row, 0, kRowCount - 1)];
}

bool InSensorGroup(int row) {
    return row < kChannelHeaderRow;
}

std::vector<std::string> ListTexts(int row, int analyte) {
    std::vector<std::string> texts;
    switch (row) {
        case kAnalyteRow:
            for (int code = 0; code < kAnalyteCount; ++code) {
                texts.push_back(std::string(AnalyteFormula(code)) + " (" +
                                std::string(AnalyteCas(code)) + ")");
            }
            break;
        case kRangeRow: {
            const int count =
                AnalyteTable[static_cast<size_t>(std::clamp(analyte, 0, kAnalyteCount - 1))]
                    .rangeCount;
            for (int range = 0; range < count; ++range) {
                texts.emplace_back(RangeCode(analyte, range));
            }
            break;
        }
        case kUnitRow:
        case kDisplayUnitRow:
            for (int unit = 0; unit < kUnitChoices; ++unit) {
                texts.emplace_back(UnitText(unit));
            }
            break;
        case kEnabledRow:
        case kAutocalibrationRow:
        case kPollTypeRow:
            texts = StringTexts(TwoChoices(row));
            break;
        default:
            break;
    }
    return texts;
}

int UnitCode(const SensorProfile& profile) {
    return profile.utCode >= 0 ? profile.utCode : RangeOf(profile).unit;
}

float LowLimit(const SensorProfile& profile) {
    return profile.cl > kOwnLimitFrom ? profile.cl : RangeOf(profile).low;
}

float HighLimit(const SensorProfile& profile) {
    return profile.ch > kOwnLimitFrom ? profile.ch : RangeOf(profile).high;
}

float Threshold(const SensorProfile& profile, int index) {
    const float own = profile.*kThresholdFields[index];
    return own < kDefaultThreshold ? own : DefaultThresholds(profile)[static_cast<size_t>(index)];
}

std::string WriteText(const SensorProfile& profile, int row) {
    switch (row) {
        case kAnalyteRow:
            return ListTexts(kAnalyteRow, 0)[static_cast<size_t>(Analyte(profile))];
        case kRangeRow:
            return std::string(RangeCode(Analyte(profile), profile.rangeIndex));
        case kUnitRow:
            return std::string(UnitText(UnitCode(profile)));
        case kHighLimitRow:
            return FormatValue(HighLimit(profile));
        case kLowLimitRow:
            return FormatValue(LowLimit(profile));
        case kManufacturerRow:
            return profile.manufacturer;
        case kEnabledRow:
            return std::string(StringText(kEnabledTexts[profile.enabled != 0 ? 1 : 0]));
        case kAutocalibrationRow:
            return std::string(
                StringText(parameter_values::kAutocalibrationTexts[profile.autoc != 0 ? 1 : 0]));
        case kPollTypeRow:
            return std::string(StringText(kPollTexts[profile.fast != 0 ? 1 : 0]));
        case kDisplayUnitRow:
            return std::string(UnitText(DisplayUnitCode(profile)));
        default:
            if (row >= kFirstThresholdRow && row < kRowCount) {
                return ThresholdText(Threshold(profile, row - kFirstThresholdRow));
            }
            return {};
    }
}

void ChooseEntry(SensorProfile& profile, int row, int entry) {
    switch (row) {
        case kAnalyteRow:
            profile.casIndex = EntryOrZero(entry, kAnalyteCount);
            profile.rangeIndex =
                AnalyteTable[static_cast<size_t>(profile.casIndex)].rangeCount > 1 ? 1 : 0;
            ResetToDefaults(profile);
            break;
        case kRangeRow:
            profile.rangeIndex =
                EntryOrZero(entry, AnalyteTable[static_cast<size_t>(Analyte(profile))].rangeCount);
            ResetToDefaults(profile);
            break;
        case kUnitRow:
            profile.utCode = EntryOrZero(entry, kUnitChoices);
            break;
        case kDisplayUnitRow:
            profile.printCode = EntryOrZero(entry, kUnitChoices);
            break;
        case kEnabledRow:
            profile.enabled = EntryOrZero(entry, 2);
            break;
        case kAutocalibrationRow:
            profile.autoc = EntryOrZero(entry, 2);
            break;
        case kPollTypeRow:
            profile.fast = EntryOrZero(entry, 2);
            break;
        default:
            break;
    }
}

void TypeValue(SensorProfile& profile, int row, std::string_view text) {
    if (row == kManufacturerRow) {
        profile.manufacturer = std::string(TrimBlanks(text));
        return;
    }
    const float value = ParseFloatText(text);
    if (row == kHighLimitRow) {
        profile.ch = value <= 0 ? kRangeLimit : value;
    } else if (row == kLowLimitRow) {
        profile.cl = value < 0 ? kRangeLimit : value;  // 0 is a valid low limit
    } else if (row >= kFirstThresholdRow && row < kRowCount) {
        profile.*kThresholdFields[row - kFirstThresholdRow] = value;
    }
}

std::optional<int> SensorType(const ReadValues& read) {
    if (!read.sensorRead || read.sensor.KS.valid == 0) {
        return std::nullopt;
    }
    return SensorTypeFromName(read.sensor.KS.texts[0]);
}

bool ChannelWritable(const ReadValues& read, int channel) {
    return SensorType(read).has_value() && read.channelRead &&
           read.device.channelValid[static_cast<size_t>(channel)];
}

std::optional<StringId> UnitProblem(const ProfileRecord& profile, int channel,
                                    const ReadValues& read) {
    const SensorProfile& sensor = profile.sensors[static_cast<size_t>(channel)];
    if (profile.wrSensor && !IsUnitAllowed(Analyte(sensor), UnitCode(sensor))) {
        return kUnitsNotSupported;
    }
    if (profile.wrModbus && ChannelWritable(read, channel) &&
        !IsUnitAllowed(Analyte(sensor), DisplayUnitCode(sensor))) {
        return kDisplayUnitsNotSupported;
    }
    return std::nullopt;
}

std::optional<StringId> ManufacturerProblem(const ProfileRecord& profile, int channel) {
    const SensorProfile& sensor = profile.sensors[static_cast<size_t>(channel)];
    if (profile.wrSensor && !IsSensorTextField(sensor.manufacturer)) {
        return StringId::kManufacturerNotSendable;
    }
    return std::nullopt;
}

std::optional<WriteSets> BuildWriteSets(const WriteRequest& request, const ReadValues& read) {
    WriteSets sets;
    const ProfileRecord& profile = request.profile;
    const SensorProfile& sensor = profile.sensors[static_cast<size_t>(request.channel)];
    const bool writeSensor = read.sensorRead && profile.wrSensor;
    const auto serial = parameter_values::SerialText(request.serial);
    const auto production = ParseSensorDate(request.productionDate);
    const auto calibration = ParseSensorDate(request.calibrationDate);
    if (writeSensor && (!serial || !production || !calibration)) {
        return std::nullopt;
    }
    if (writeSensor) {
        FillSensorSet(sets.sensor, sensor, *serial, *production, *calibration);
    }
    if (!ChannelWritable(read, request.channel) || !(profile.wrSensor || profile.wrModbus)) {
        return sets;
    }
    const auto channel = static_cast<size_t>(request.channel);
    RawBlock& block = sets.device.channelBlocks[channel];
    block = read.device.channelBlocks[channel];
    if (profile.wrSensor) {
        FillSensorBytes(block, sensor, *serial, *ParseInstrumentDate(request.calibrationDate));
    }
    if (profile.wrModbus) {
        FillChannelBytes(block, sensor, *SensorType(read));
    }
    block[channel_block::kMarker] = kMarkerValue;
    for (size_t word = 0; word < kReservedWords; ++word) {
        StoreLe32(block, channel_block::kReserved + 4 * word, kAbsentBits);
    }
    sets.device.writeChannel[channel] = true;
    return sets;
}

std::array<std::string, 8> ChannelTexts(const RawBlock& block) {
    const bool heated = IsHeatedType(block[channel_block::kSensorType]);
    std::array<std::string, 8> texts{
        std::string(StringText(kEnabledTexts[block[channel_block::kPolling] != 0 ? 1 : 0])),
        std::string(StringText(parameter_values::kAutocalibrationTexts
                                   [block[channel_block::kAutoCalibration] != 0 ? 1 : 0])),
        std::string(
            StringText(kPollTexts[!heated || block[channel_block::kPollType] != 0 ? 1 : 0])),
        std::string(UnitText(block[channel_block::kDisplayUnits])),
    };
    for (size_t index = 0; index < kThresholds; ++index) {
        const size_t offset = channel_block::kUpperThreshold1 + 4 * index;
        texts[4 + index] = LoadLe32(block, offset) == kAbsentBits
                               ? std::string(StringText(kNotSet))
                               : FormatValue(LoadLeFloat(block, offset));
    }
    return texts;
}

std::optional<int> RowOfSensorItem(size_t item) {
    constexpr int kRowsOfItems[kSensorWriteItems] = {
        kSerialRow,      kProductionDateRow, kCalibrationDateRow, kAnalyteRow,
        kUnitRow,        kHighLimitRow,      kLowLimitRow,        -1,
        kManufacturerRow};
    if (item >= kSensorWriteItems || kRowsOfItems[item] < 0) {
        return std::nullopt;
    }
    return kRowsOfItems[item];
}

}  // namespace sensor_rows
