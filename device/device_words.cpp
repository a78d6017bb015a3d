#include "device/device_words.h"

#include <algorithm>

namespace {

using S = StringId;

constexpr DeviceWordName kWords[] = {
    {kChannelCountWord, "channels", std::nullopt, false},
    {kAutoCalibrationWord, "autocalibration", S::kRowAutocalibration, false},
    {kMeasurementTypeWord, "measurement-type", S::kRowMeasurementMode, false},
    {kStandardPeriodWord, "standard-period", S::kRowStandardPeriod, false},
    {kEconomyPeriodWord, "economy-period", S::kRowEconomyPeriod, false},
    {kSavePeriodWord, "save-period", S::kRowStorePeriod, false},
    {kAveragingWord, "averaging", S::kRowAveragingLength, false},
    {kAlertBitsWord, "alerts", S::kRowAlarm, false},
    {kSleepDelayWord, "sleep", S::kRowSleep, false},
    {kBrightnessWord, "brightness", S::kRowBrightness, false},
    {kLowChargeBrightnessWord, "low-charge-brightness", S::kRowLowBatteryBrightness, false},
    {kUnitAddressWord, "unit-address", S::kRowModbusId, false},
    {kBaudRateWord, "baud-rate", S::kRowLinkRate, false},
    {kLowBatteryWord, "low-battery", S::kRowLowBatteryLevel, false},
    {kMaintenancePeriodWord, "maintenance-period", S::kRowMaintenancePeriod, false},
    {kMaintenanceDateWord, "maintenance-date", S::kRowLastMaintenance, true},
};
static_assert(std::size(kWords) == kDeviceWordCount);

constexpr AlertBitName kAlertBits[] = {
    {0x1, S::kRowAlarmFaults},
    {0x2, S::kRowAlarmThresholds},
    {0x4, S::kRowAlarmLowBattery},
};

}  // namespace

std::span<const DeviceWordName> DeviceWordNames() {
    return kWords;
}

const DeviceWordName* FindDeviceWord(std::string_view key) {
    const auto* found = std::ranges::find(kWords, key, &DeviceWordName::key);
    return found == std::end(kWords) ? nullptr : found;
}

std::span<const AlertBitName> AlertBitNames() {
    return kAlertBits;
}
