/*
 * Builds the write set for an instrument from a profile record and the device block as read. The
 * record's group flags choose the rows of one word table, and the chosen rows' values are stored
 * over a copy of the block. The common group also brings the serial number and two dates, which
 * must all be right or there is no write set.
 */
#include "commissioning/device_write_rules.h"

#include "commissioning/serial_number.h"
#include "device/raw_bytes.h"
#include "domain/date_time.h"

namespace commissioning {
namespace {

// The position is the group number that kWords and the callers use, so reordering these flags
// would move words to another group.
constexpr bool ProfileRecord::*kGroupFlags[kDeviceGroupCount] = {
    &ProfileRecord::wrDevCommons, &ProfileRecord::wrDevChannels, &ProfileRecord::wrDevSound,
    &ProfileRecord::wrDevScreen, &ProfileRecord::wrDevModbus};

constexpr int kCommonGroup = 0;

// The table works both ways: BuildWriteSet stores the record's fields into the block by it, and
// DeviceProfileOf fills the fields from a block by it. A row added here is therefore both written
// and read.
constexpr DeviceProfileWord kWords[] = {
    {kMaintenancePeriodWord, 0, &DeviceProfile::maintenPeriod, "MaintenPeriod"},
    {kMeasurementTypeWord, 1, &DeviceProfile::meMode, "MeMode"},
    {kAutoCalibrationWord, 1, &DeviceProfile::autoc, "Autoc"},
    {kStandardPeriodWord, 1, &DeviceProfile::mePeriod, "MePeriod"},
    {kEconomyPeriodWord, 1, &DeviceProfile::mePeriodLong, "MePeriodLong"},
    {kSavePeriodWord, 1, &DeviceProfile::storePeriod, "StorePeriod"},
    {kAveragingWord, 1, &DeviceProfile::averLength, "AverLength"},
    {kAlertBitsWord, 2, &DeviceProfile::sound, "Sound"},
    {kLowBatteryWord, 2, &DeviceProfile::lowBattery, "LowBattery"},
    {kSleepDelayWord, 3, &DeviceProfile::sleep, "Sleep"},
    {kBrightnessWord, 3, &DeviceProfile::brightness, "Brightness"},
    {kLowChargeBrightnessWord, 3, &DeviceProfile::lopoBrightness, "LopoBrightness"},
    {kUnitAddressWord, kLinkGroup, &DeviceProfile::modbusAddr, "ModbusAddr"},
    {kBaudRateWord, kLinkGroup, &DeviceProfile::modbusRate, "ModbusRate"},
};

}  // namespace

// The group is not range-checked here and must be 0 to kDeviceGroupCount - 1.
bool& DeviceGroupFlag(ProfileRecord& profile, int group) {
    return profile.*kGroupFlags[group];
}

bool DeviceGroupFlag(const ProfileRecord& profile, int group) {
    return profile.*kGroupFlags[group];
}

bool AnyDeviceGroup(const ProfileRecord& profile) {
    for (int group = 0; group < kDeviceGroupCount; ++group) {
        if (DeviceGroupFlag(profile, group)) {
            return true;
        }
    }
    return false;
}

std::span<const DeviceProfileWord> DeviceProfileWords() {
    return kWords;
}

std::optional<DeviceWriteSet> BuildWriteSet(const DeviceWriteRequest& request,
                                            const DeviceData& read) {
    DeviceWriteSet set;
    const ProfileRecord& profile = request.profile;
    if (!read.deviceBlockValid || !AnyDeviceGroup(profile)) {
        // This is an empty set, not a refusal: the caller gets a value with no write asked for.
        return set;
    }
    set.writeDeviceBlock = true;
    set.deviceBlock = read.deviceBlock;
    if (DeviceGroupFlag(profile, kCommonGroup)) {
        const auto verification = ParseInstrumentDate(request.verificationDate);
        const auto maintenance = ParseInstrumentDate(request.lastMaintenance);
        const auto serial = SerialText(request.serial);
        // One bad input gives up the whole set, so a block with only some of the common data is
        // never returned.
        if (!verification || !maintenance || !serial) {
            return std::nullopt;
        }
        set.serialNumber = *serial;
        set.writeSerialNumber = true;
        set.verificationDate = *verification;
        set.writeVerificationDate = true;
        // The maintenance date lives inside the block, while the serial number and the
        // verification date have fields of their own in the set.
        StoreLe32(set.deviceBlock, 4 * kMaintenanceDateWord, *maintenance);
    }
    for (const DeviceProfileWord& word : kWords) {
        // With only group 1 checked, its six rows from MeMode to AverLength are stored and the
        // other words keep what was read.
        if (DeviceGroupFlag(profile, word.group)) {
            StoreLe32(set.deviceBlock, 4 * static_cast<size_t>(word.word),
                      static_cast<uint32_t>(profile.device.*word.field));
        }
    }
    return set;
}

}  // namespace commissioning
