#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "config/profile.h"
#include "device/device_data.h"

namespace commissioning {

inline constexpr int kDeviceGroupCount = 5;

// A device group's write flag in the profile record: A common data, B polling, C alarm
// sound, D display, E Modbus link.
bool& DeviceGroupFlag(ProfileRecord& profile, int group);
bool DeviceGroupFlag(const ProfileRecord& profile, int group);
bool AnyDeviceGroup(const ProfileRecord& profile);

// A device block word the profile record holds, with its group, its value there and its key in
// the profile's "Device" section.
struct DeviceProfileWord {
    DeviceWord word;
    int group;
    int DeviceProfile::*field;
    std::string_view profileKey;
};
inline constexpr int kLinkGroup = 4;
std::span<const DeviceProfileWord> DeviceProfileWords();

// What is asked to write to the instrument: the profile record's device part with its group
// flags, the serial number to write and the two dates as typed ("dd.MM.yyyy").
struct DeviceWriteRequest {
    const ProfileRecord& profile;
    int serial = 0;
    std::string_view verificationDate;
    std::string_view lastMaintenance;
};

// The write set of the checked groups over the device block as read, so that values of
// unchecked groups go back unchanged. Nothing is written without a valid block read or
// without a checked group. Nothing when group A is checked and a date is no date or the
// serial number does not fit.
std::optional<DeviceWriteSet> BuildWriteSet(const DeviceWriteRequest& request,
                                            const DeviceData& read);

}  // namespace commissioning
