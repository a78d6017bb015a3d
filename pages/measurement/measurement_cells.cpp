/*
 * Turns one copy of the device data into the texts, shades and alarms of the measurement page.
 * TakeMeasurementSnapshot is the only function here that touches the engine; the others compute
 * from the data passed in and change nothing. Validity flags decide which parts may be shown, and
 * a missing value becomes an empty text. Apart from GraphName, the functions taking a channel
 * index do not check its range, so callers keep it within the channel arrays.
 */
#include "pages/measurement/measurement_cells.h"

#include <cmath>

#include "device/engine.h"
#include "device/raw_bytes.h"
#include "domain/analyte_table.h"
#include "domain/value_format.h"
#include "resources/string_table.h"

namespace {

constexpr std::string_view kPercent = "%";

namespace cs = channel_status;

// Battery states with a meaning of their own; the charge counts in the discharging state.
constexpr uint32_t kBatteryDischarging = 0;
constexpr uint32_t kBatteryTooCold = 3;
constexpr uint32_t kBatteryTooHot = 4;
constexpr uint32_t kBatteryAbsent = 5;
constexpr uint32_t kLowCharge = 10;       // percent and below
constexpr uint32_t kLowVoltage = 2900;    // millivolts, below
constexpr int32_t kNoTemperature = -100;  // tenths of a degree and below: not fitted

// Rows 0 and 3 are the headings; they have no name here and their cells stay empty.
enum EnvironmentRow : size_t {
    kChamberTemperatureRow = 1,
    kChamberHumidityRow = 2,
    kBatteryStateRow = 4,
    kBatteryVoltageRow = 5,
    kBatteryTemperature1Row = 6,
    kBatteryTemperature2Row = 7,
};

// A float of an instrument block that holds a number.
bool Present(float value) {
    // The finite test also rejects NaN and infinities, which would otherwise be formatted as
    // readings.
    return !IsAbsent(value) && std::isfinite(value);
}

std::string ValueWith(float value, std::string_view unit) {
    // The unit goes only with a number, so a missing value leaves the cell empty instead of
    // showing a lone unit.
    return Present(value) ? FormatValue(value).append(unit) : std::string();
}

std::string BatteryTemperature(int32_t tenths) {
    // The limit itself counts as not fitted: -100 gives an empty text, -99 gives -9.9 degrees.
    if (tenths <= kNoTemperature) {
        return {};
    }
    // Converted before dividing to keep the tenth: 235 becomes 23.5, where integer division would
    // give 23.
    return ValueWith(static_cast<float>(tenths) / 10, StringText(StringId::kUnitDegrees));
}

bool ChannelKnown(const DeviceData& data, size_t channel) {
    return data.channelValid[channel];
}

std::string_view Units(const DeviceData& data, size_t channel) {
    return UnitText(data.channelBlocks[channel][channel_block::kDisplayUnits]);
}

}  // namespace

MeasurementSnapshot TakeMeasurementSnapshot(Engine& engine) {
    MeasurementSnapshot snapshot;
    snapshot.linkState = engine.LinkStateNow();
    // The view holds the data lock until the function returns, so the copy below is complete
    // before the engine can change the data.
    auto view = engine.Data();
    snapshot.data = view->deviceData;
    return snapshot;
}

bool LinkProblem(int linkState) {
    return linkState == NotConfigured || linkState == OpenFailed || linkState == LinkError;
}

ChannelTableMode ChannelTableModeOf(const MeasurementSnapshot& snapshot) {
    // A connection problem comes first and hides the rows even if valid values from an earlier
    // read are still held. LinkProblem names the same three states, so the two must change
    // together.
    switch (snapshot.linkState) {
        case NotConfigured:
            return {StringId::kMeasurementsPortNotConfigured, false};
        case OpenFailed:
            return {StringId::kMeasurementsPortOpenFailed, false};
        case LinkError:
            return {StringId::kMeasurementsLinkError, false};
        default:
            break;
    }
    // Tested before the running poll, so later polls leave the rows in place. The text here shows
    // only if there turn out to be no rows.
    if (snapshot.data.valuesValid) {
        return {StringId::kMeasurementsNoSensors, true};
    }
    if (snapshot.linkState == kOpPollMeasurements) {
        return {StringId::kJournalReading, false};
    }
    return {StringId::kMeasurementsNotRead, false};
}

size_t ShownChannels(const DeviceData& data) {
    return data.deviceBlockValid ? ChannelCount(data.deviceBlock) : 0;
}

std::string AnalyteCell(const DeviceData& data, size_t channel) {
    if (!ChannelKnown(data, channel)) {
        return {};
    }
    return std::string(AnalyteFormula(data.channelBlocks[channel][channel_block::kAnalyte]));
}

std::string ReadingCell(const DeviceData& data, size_t channel) {
    const float value = data.channelValues[channel];
    // Both parts must have been read, since only the status tells whether the channel is off or
    // faulty. A reading over its threshold is still shown.
    const bool usable = data.valuesValid && data.statusValid && Present(value) &&
                        (data.channelStatus[channel] & (cs::kOff | cs::kFaulty)) == 0;
    if (!usable) {
        return {};
    }
    std::string text = FormatValue(value);
    // Without the channel's block its units are unknown, so the number stands alone.
    if (ChannelKnown(data, channel)) {
        text += " ";
        text += Units(data, channel);
    }
    return text;
}

std::string StateCell(const DeviceData& data, size_t channel) {
    return data.statusValid ? ChannelStateText(data.channelStatus[channel]) : std::string();
}

uint8_t RowStatus(const DeviceData& data, size_t channel) {
    // Zero has no bits set, so a channel with unread status gets the normal shade.
    return data.statusValid ? data.channelStatus[channel] : 0;
}

RowShade ChannelShade(const DeviceData& data, size_t channel) {
    const uint8_t status = RowStatus(data, channel);
    // Checked before the off bit: a channel both faulty and off is shaded as an alarm.
    if (status & (cs::kFaulty | cs::kThresholdExceeded)) {
        return RowShade::Alarm;
    }
    return status & cs::kOff ? RowShade::Off : RowShade::Normal;
}

std::optional<std::string> GraphName(const DeviceData& data, size_t channel) {
    // The range test must stay first; it stops evaluation before an index past the shown channels
    // reaches the arrays.
    const bool shown = channel < ShownChannels(data) && ChannelKnown(data, channel) &&
                       (data.channelStatus[channel] & cs::kOff) == 0;
    if (!shown) {
        return std::nullopt;
    }
    return AnalyteCell(data, channel) + ", " + std::string(Units(data, channel));
}

std::array<std::string, kEnvironmentRows> EnvironmentCells(const DeviceData& data) {
    std::array<std::string, kEnvironmentRows> cells;
    cells[kChamberTemperatureRow] =
        ValueWith(data.chamberTemperature, StringText(StringId::kUnitDegrees));
    cells[kChamberHumidityRow] = ValueWith(data.chamberHumidity, kPercent);
    cells[kBatteryStateRow] =
        BatteryStateText(static_cast<int>(data.batteryState), data.batteryCharge);
    // With no battery, voltage and both temperatures stay empty and only the state row speaks.
    if (data.batteryState != kBatteryAbsent) {
        cells[kBatteryVoltageRow] =
            std::to_string(data.batteryVoltage).append(StringText(StringId::kUnitMillivolts));
        cells[kBatteryTemperature1Row] = BatteryTemperature(data.batteryTemperature1);
        cells[kBatteryTemperature2Row] = BatteryTemperature(data.batteryTemperature2);
    }
    return cells;
}

bool EnvironmentAlarm(const DeviceData& data, size_t row) {
    // Unread data raises no alarm; otherwise a state and charge of zero would pass for a nearly
    // empty battery.
    if (!data.environmentValid) {
        return false;
    }
    const uint32_t state = data.batteryState;
    switch (row) {
        case kBatteryStateRow:
            // Low charge matters only while discharging: 10 percent alarms and 11 does not, and in
            // other states the charge is ignored.
            return state == kBatteryTooCold || state == kBatteryTooHot || state == kBatteryAbsent ||
                   (state == kBatteryDischarging && data.batteryCharge <= kLowCharge);
        case kBatteryVoltageRow:
            // The limit itself is still good: 2899 millivolts alarms, 2900 does not.
            return data.batteryVoltage < kLowVoltage;
        default:
            return false;
    }
}
