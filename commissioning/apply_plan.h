#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commissioning/profile_file.h"
#include "commissioning/sensor_write_rules.h"
#include "config/profile.h"
#include "device/device_data.h"
#include "device/sensor_data.h"

// Applying a profile record to an instrument item by item: what each item holds before,
// what the profile wants, which items are written, and how each one ended.
namespace commissioning {

inline constexpr int kInstrumentScope = -1;

struct ApplyItem {
    int channel = kInstrumentScope;  // the sensor's channel 0..7, or the instrument itself
    std::string key;                 // the client's write key ("standard-period", "units")
    std::string before;              // empty when not read
    std::string wanted;
    std::string after;  // empty when not read back
    bool write = false;
    bool held = true;       // the profile holds it; one it does not hold is never written
    size_t statusItem = 0;  // the write status item that tells its write
    std::string status;
};

struct ApplyChoice {
    bool allItems = false;              // write every item, not only those that differ
    std::optional<std::string> serial;  // the instrument's serial number to write
    bool withLink = false;              // copy the unit address and the link speed too
    ProfileCoverage held = ProfileCoverage::Whole();  // the keys the profile holds
};

// The instrument's items of the profile's checked groups, compared with the device data as
// read; those of keys the profile does not hold are listed but not written. The unit address
// and the link speed keep the instrument on its line and are copied only when asked for.
std::vector<ApplyItem> DeviceApplyItems(const ProfileRecord& profile, const DeviceData& read,
                                        const ApplyChoice& choice);
// The write set of the items to write.
DeviceWriteSet DeviceApplyWrite(const ProfileRecord& profile, const DeviceData& read,
                                const std::vector<ApplyItem>& items);

// A channel's items of the profile's checked groups: the sensor's passport without its
// serial number and dates, and the
// instrument's channel block without the sensor's serial number and calibration date. A sensor
// part that is not whole applies its keys over what the channel holds: keys naming the analyte
// decide every value of its range, other keys only their own items.
std::vector<ApplyItem> SensorApplyItems(const ProfileRecord& profile, int channel,
                                        const SensorReadValues& read, const ApplyChoice& choice);
SensorWriteSets SensorApplyWrite(const ProfileRecord& profile, int channel,
                                 const SensorReadValues& read, const std::vector<ApplyItem>& items,
                                 const ProfileCoverage& held = ProfileCoverage::Whole());

// The status each item ends with, from what the instrument reads back: "same" (held as
// wanted, not written), "written" (read back as wanted), "answer-lost" (its write got no
// answer, yet it reads back as wanted), "refused" (the instrument or sensor refused it),
// "not-written" (its write did not happen), "differs" (read back otherwise than wanted),
// "not-read" (nothing was read back), "not-in-profile" (the profile does not hold it); in a
// dry run "would-write" or "same".
void Conclude(ApplyItem& item, WriteStatus status, bool dryRun);
// Every item the profile holds holds what is wanted.
bool AllAsWanted(const std::vector<ApplyItem>& items);

// The sensor part a channel is given: the profile's, or its held keys over the part the
// channel holds as read.
SensorProfile AppliedSensor(const ProfileRecord& profile, int channel, const SensorReadValues& read,
                            const ProfileCoverage& held);
// The faults of that sensor part, which only what the channel holds could show.
std::vector<ProfileFault> AppliedFaults(const ProfileRecord& profile, int channel,
                                        const SensorReadValues& read, const ProfileCoverage& held);

}  // namespace commissioning
