/*
 * Keeps two constant tables, one describing the words of the device parameter block and one the
 * bits of the alert word. Both are handed out as spans over static storage, so callers iterate
 * them without copying, and a key lookup scans the word table.
 */
#include "device/device_words.h"

#include <algorithm>

namespace {

using S = StringId;
using Q = QuantityId;

constexpr DeviceWordName kWords[] = {
    {kChannelCountWord, "channels", std::nullopt, false, Q::kChannelCount},
    {kAutoCalibrationWord, "autocalibration", S::kRowAutocalibration, false, Q::kSwitch},
    {kMeasurementTypeWord, "measurement-type", S::kRowMeasurementMode, false, Q::kSwitch},
    {kStandardPeriodWord, "standard-period", S::kRowStandardPeriod, false, Q::kStandardPeriod},
    {kEconomyPeriodWord, "economy-period", S::kRowEconomyPeriod, false, Q::kEconomyPeriod},
    {kSavePeriodWord, "save-period", S::kRowStorePeriod, false, Q::kSavePeriod},
    {kAveragingWord, "averaging", S::kRowAveragingLength, false, Q::kAveraging},
    {kAlertBitsWord, "alerts", S::kRowAlarm, false, Q::kAlertBits},
    {kSleepDelayWord, "sleep", S::kRowSleep, false, Q::kSleepDelay},
    {kBrightnessWord, "brightness", S::kRowBrightness, false, Q::kBrightness},
    {kLowChargeBrightnessWord, "low-charge-brightness", S::kRowLowBatteryBrightness, false,
     Q::kBrightness},
    {kUnitAddressWord, "unit-address", S::kRowModbusId, false, Q::kUnitAddress},
    {kBaudRateWord, "baud-rate", S::kRowLinkRate, false, Q::kBaudRate},
    {kLowBatteryWord, "low-battery", S::kRowLowBatteryLevel, false, Q::kLowBattery},
    {kMaintenancePeriodWord, "maintenance-period", S::kRowMaintenancePeriod, false,
     Q::kMaintenancePeriod},
    {kMaintenanceDateWord, "maintenance-date", S::kRowLastMaintenance, true, std::nullopt},
};
// Stops the build when a word is added without its row. Only the number of rows is checked, not
// their order or a repeated key.
static_assert(std::size(kWords) == kDeviceWordCount);

// The masks are separate bits, so one word can match several rows: 5 is 0x1 plus 0x4 and sets the
// first and third.
constexpr AlertBitName kAlertBits[] = {
    {0x1, S::kRowAlarmFaults},
    {0x2, S::kRowAlarmThresholds},
    {0x4, S::kRowAlarmLowBattery},
};

}  // namespace

std::span<const DeviceWordName> DeviceWordNames() {
    return kWords;
}

// The match is exact and case-sensitive: "sleep" finds its row, "Sleep" gives nullptr. The pointer
// refers to the static table, so the caller must not free it.
const DeviceWordName* FindDeviceWord(std::string_view key) {
    const auto* found = std::ranges::find(kWords, key, &DeviceWordName::key);
    return found == std::end(kWords) ? nullptr : found;
}

std::span<const AlertBitName> AlertBitNames() {
    return kAlertBits;
}
