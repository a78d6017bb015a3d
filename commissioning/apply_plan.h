#pragma once

#include <optional>
#include <string>
#include <vector>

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
    size_t statusItem = 0;  // the write status item that tells its write
    std::string status;
};

struct ApplyChoice {
    bool allItems = false;              // write every item, not only those that differ
    std::optional<std::string> serial;  // the instrument's serial number to write
};

// The instrument's items of the profile's checked groups, compared with the device data as
// read. The unit address identifies the instrument on its line and is not copied.
std::vector<ApplyItem> DeviceApplyItems(const ProfileRecord& profile, const DeviceData& read,
                                        const ApplyChoice& choice);
// The write set of the items to write.
DeviceWriteSet DeviceApplyWrite(const ProfileRecord& profile, const DeviceData& read,
                                const std::vector<ApplyItem>& items);

// A channel's items of the profile's checked groups: the sensor's passport without its
// serial number and dates, and the instrument's channel block without the sensor's serial
// number and calibration date.
std::vector<ApplyItem> SensorApplyItems(const ProfileRecord& profile, int channel,
                                        const SensorReadValues& read, const ApplyChoice& choice);
SensorWriteSets SensorApplyWrite(const ProfileRecord& profile, int channel,
                                 const SensorReadValues& read, const std::vector<ApplyItem>& items);

// The status each item ends with: "same" (held as wanted, not written), "written" (read
// back as wanted), "refused" (the instrument or sensor refused it), "not-written" (its write
// did not happen), "differs" (read back otherwise than wanted), "would-write" (a dry run).
void Conclude(ApplyItem& item, WriteStatus status, bool dryRun);
// Every item holds what is wanted.
bool AllAsWanted(const std::vector<ApplyItem>& items);

// The values of a profile record that no write may take, named "section/key": the load
// checks' replacements and the write rules' refusals for the channels given.
std::vector<std::string> ProfileProblems(const ProfileRecord& profile,
                                         const ProfileReplacements& replaced,
                                         const std::vector<int>& channels);

}  // namespace commissioning
