#pragma once

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "config/settings_store.h"
#include "domain/whole_file.h"

inline constexpr int kProfileChannels = 8;

// Passport and channel values of the sensor on one channel ("ProfileSensor_%d").
struct SensorProfile {
    int casIndex = 0;
    int rangeIndex = 0;
    int utCode = -1;  // negative: the range's unit
    float ch = -1;    // <= -0.001: the range's high limit
    float cl = -1;    // <= -0.001: the range's low limit
    std::string manufacturer = "Tarvik";
    int enabled = 1;
    int autoc = 1;
    int fast = 1;
    int printCode = -1;  // negative: the range's unit
    float thUp1 = 1e9F;  // >= 1e8: the analyte's default; <= 0: no threshold
    float thUp2 = 1e9F;
    float thDn1 = 1e9F;
    float thDn2 = 1e9F;

    bool operator==(const SensorProfile&) const = default;
};

// The instrument's own parameters ("Device").
struct DeviceProfile {
    int sensorsCount = 8;
    int autoc = 1;
    int meMode = 0;
    int mePeriod = 5;
    int mePeriodLong = 30;
    int storePeriod = 30;
    int averLength = 20;
    int sound = 7;
    int sleep = 5;
    int brightness = 7;
    int lopoBrightness = 0;
    int modbusAddr = 1;
    int modbusRate = 9600;
    int lowBattery = 10;
    int maintenPeriod = 30;

    bool operator==(const DeviceProfile&) const = default;
};

// Everything the device and sensor tabs write, with the groups to write ("Profile").
struct ProfileRecord {
    bool wrSensor = true;
    bool wrModbus = true;
    std::array<SensorProfile, kProfileChannels> sensors{};
    bool wrDevCommons = true;
    bool wrDevChannels = true;
    bool wrDevSound = true;
    bool wrDevScreen = true;
    bool wrDevModbus = true;
    DeviceProfile device{};

    bool operator==(const ProfileRecord&) const = default;
};

// A value the loader replaced by its fallback: where it stands, the text found there and the
// value used instead.
struct ProfileReplacement {
    std::string section;
    std::string key;
    std::string found;
    std::string used;

    bool operator==(const ProfileReplacement&) const = default;
};
using ProfileReplacements = std::vector<ProfileReplacement>;

// Reads the whole record; missing keys give their defaults and values outside the load checks
// their fallbacks, each of which is listed in replaced when it is given.
ProfileRecord LoadProfile(const ISettingsStore& store, ProfileReplacements* replaced = nullptr);
void SaveProfile(ISettingsStore& store, const ProfileRecord& profile);
// The same with the sensor parts of the channels given (0..7) only.
void SaveProfile(ISettingsStore& store, const ProfileRecord& profile,
                 std::span<const int> channels);

// A missing or unreadable file gives the defaults.
ProfileRecord LoadProfile(const std::filesystem::path& file,
                          ProfileReplacements* replaced = nullptr);
// Rewrites the keys of an existing file, keeping everything else in it; a file that exists
// but cannot be read is never replaced.
WholeFileResult SaveProfile(const std::filesystem::path& file, const ProfileRecord& profile,
                            WholeFileOptions options = {});
// Writes a new file, or replaces one, with the record's write flags, the sensor parts of the
// channels given (0..7) and the device part: a profile that holds no other channel.
bool SaveProfileFile(const std::filesystem::path& file, const ProfileRecord& profile,
                     std::span<const int> channels);
