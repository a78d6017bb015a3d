/*
 * Moves a profile record between memory and the keys of a settings store. Flags, device values and
 * floats are described by tables that pair a key with a member, and loading and saving walk the
 * same rows. Loading checks certain values, puts a fallback in place of those that fail and can
 * list each replacement; saving writes the record as it is, without these checks. The overloads
 * taking a file wrap the store-based ones around an IniFileStore.
 */
#include "config/profile.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <span>
#include <string_view>

#include "config/ini_file_store.h"
#include "domain/analyte_table.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace {

constexpr std::string_view kProfileSection = "Profile";
constexpr std::string_view kDeviceSection = "Device";
constexpr float kNoValue = -1;
constexpr float kDefaultThreshold = 1e9F;
// Counted in characters, not bytes: a Cyrillic letter takes two bytes in UTF-8.
constexpr size_t kManufacturerMaxChars = 511;

std::string SensorSection(int channel) {
    return "ProfileSensor_" + std::to_string(channel);
}

// The member pointer lets one loop serve all flags of a group, so a new flag needs only its member
// and a table row to be both loaded and saved.
struct FlagKey {
    std::string_view key;
    bool ProfileRecord::*field;
};

constexpr FlagKey kSensorFlags[] = {
    {"WrSensor", &ProfileRecord::wrSensor},
    {"WrModbus", &ProfileRecord::wrModbus},
};

constexpr FlagKey kDeviceFlags[] = {
    {"WrDevCommons", &ProfileRecord::wrDevCommons},
    {"WrDevChannels", &ProfileRecord::wrDevChannels},
    {"WrDevSound", &ProfileRecord::wrDevSound},
    {"WrDevScreen", &ProfileRecord::wrDevScreen},
    {"WrDevModbus", &ProfileRecord::wrDevModbus},
};

bool Any(int) {
    return true;
}
bool Among(int v, std::initializer_list<int> allowed) {
    return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

// The device keys in file order, each with its load check and the value that replaces a
// value failing it.
struct DeviceKey {
    std::string_view key;
    int DeviceProfile::*field;
    // Used when the key is absent. It goes through the check as well, so it has to be an allowed
    // value.
    int byDefault;
    bool (*allowed)(int);
    // Used when the value found fails the check, and it may differ from byDefault: an absent
    // ModbusRate gives 9600, but a rate of 4800 in the file gives 115200.
    int fallback;
};

// clang-format off
constexpr DeviceKey kDeviceKeys[] = {
    {"SensorsCount", &DeviceProfile::sensorsCount, 8, [](int v) { return v >= 0 && v <= 8; }, 8},
    {"Autoc", &DeviceProfile::autoc, 1, Any, 1},
    {"MeMode", &DeviceProfile::meMode, 0, Any, 0},
    {"MePeriod", &DeviceProfile::mePeriod, 5,
     [](int v) { return Among(v, {1, 2, 5, 10, 15, 20, 30}); }, 5},
    {"MePeriodLong", &DeviceProfile::mePeriodLong, 30,
     [](int v) { return Among(v, {10, 20, 30, 45, 60}); }, 30},
    {"StorePeriod", &DeviceProfile::storePeriod, 30,
     [](int v) { return Among(v, {15, 30, 45, 60}); }, 30},
    {"AverLength", &DeviceProfile::averLength, 20,
     [](int v) { return Among(v, {10, 15, 20, 25, 30}); }, 20},
    {"Sound", &DeviceProfile::sound, 7, Any, 7},
    {"Sleep", &DeviceProfile::sleep, 5, [](int v) { return v >= 0 && v <= 10; }, 5},
    {"Brightness", &DeviceProfile::brightness, 7, [](int v) { return v >= 0 && v <= 7; }, 7},
    {"LopoBrightness", &DeviceProfile::lopoBrightness, 0, [](int v) { return v >= 0 && v <= 7; }, 7},
    {"ModbusAddr", &DeviceProfile::modbusAddr, 1, [](int v) { return v >= 1 && v <= 247; }, 1},
    {"ModbusRate", &DeviceProfile::modbusRate, 9600,
     [](int v) { return Among(v, {9600, 19200, 38400, 115200}); }, 115200},
    {"LowBattery", &DeviceProfile::lowBattery, 10, [](int v) { return v >= 1 && v <= 100; }, 10},
    {"MaintenPeriod", &DeviceProfile::maintenPeriod, 30, [](int v) { return v > 0; }, 30},
};
// clang-format on

using SensorFloat = float SensorProfile::*;

// A float key of a sensor section, with the value that stands in when the key is absent or has no
// text.
struct FloatKey {
    std::string_view key;
    SensorFloat field;
    float whenEmpty;
};

constexpr FloatKey kLimitKeys[] = {
    {"CH", &SensorProfile::ch, kNoValue},
    {"CL", &SensorProfile::cl, kNoValue},
};

constexpr FloatKey kThresholdKeys[] = {
    {"ThUp1", &SensorProfile::thUp1, kDefaultThreshold},
    {"ThUp2", &SensorProfile::thUp2, kDefaultThreshold},
    {"ThDn1", &SensorProfile::thDn1, kDefaultThreshold},
    {"ThDn2", &SensorProfile::thDn2, kDefaultThreshold},
};

void LoadFlags(const ISettingsStore& store, std::span<const FlagKey> keys, ProfileRecord& profile) {
    for (const FlagKey& k : keys) {
        // An absent flag counts as set, and so does any number other than 0.
        profile.*k.field = store.ReadInt(kProfileSection, k.key, 1) != 0;
    }
}

void SaveFlags(ISettingsStore& store, std::span<const FlagKey> keys, const ProfileRecord& profile) {
    for (const FlagKey& k : keys) {
        store.WriteInt(kProfileSection, k.key, profile.*k.field ? 1 : 0);
    }
}

float ReadFloat(const ISettingsStore& store, const std::string& section, const FloatKey& k) {
    // An empty text skips the parser, which would give 0. So "CH=" gives -1, just like a missing
    // CH, and keeps its meaning of the range's own limit.
    const std::string text = store.ReadString(section, k.key, "");
    return text.empty() ? k.whenEmpty : ParseFloatText(text);
}

void LoadFloats(const ISettingsStore& store, const std::string& section,
                std::span<const FloatKey> keys, SensorProfile& sensor) {
    for (const FloatKey& k : keys) {
        sensor.*k.field = ReadFloat(store, section, k);
    }
}

void SaveFloats(ISettingsStore& store, const std::string& section, std::span<const FloatKey> keys,
                const SensorProfile& sensor) {
    for (const FloatKey& k : keys) {
        // Six decimals are kept, so finer digits of a value are lost on saving. The marker -1 is
        // written as "-1.000000" and reads back exactly.
        store.WriteString(section, k.key, FormatFloatText(sensor.*k.field));
    }
}

// Cuts after maxChars UTF-8 characters, never inside one.
std::string FirstChars(std::string text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only bytes that start a character reach the counter. With maxChars 2 and three two-byte
        // letters, the third start is at i = 4, where chars is 2, and the text is cut to 4 bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U && chars++ == maxChars) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// Codes from 5 up become -1, which stands for the range's own unit; lower ones, negatives
// included, pass unchanged.
int UnitOrOwn(int code) {
    return code >= 5 ? -1 : code;
}

// The value read, or fallback when it fails the check; a replacement is listed.
int Checked(const ISettingsStore& store, std::string_view section, std::string_view key, int read,
            bool allowed, int fallback, ProfileReplacements* replaced) {
    if (allowed) {
        return read;
    }
    if (replaced != nullptr) {
        // The text is read from the store again, so the list shows what the file holds, such as
        // "abc", and not the 0 it was parsed to.
        replaced->push_back({std::string(section), std::string(key),
                             store.ReadString(section, key, ""), std::to_string(fallback)});
    }
    return fallback;
}

int ReadUnitCode(const ISettingsStore& store, const std::string& section, std::string_view key,
                 ProfileReplacements* replaced) {
    const int code = store.ReadInt(section, key, -1);
    // A code is allowed when UnitOrOwn leaves it alone: 4 stays 4 and passes, while 7 turns into
    // -1, differs, and is replaced and listed.
    return Checked(store, section, key, code, UnitOrOwn(code) == code, -1, replaced);
}

SensorProfile LoadSensor(const ISettingsStore& store, int channel, ProfileReplacements* replaced) {
    const std::string section = SensorSection(channel);
    SensorProfile s;
    const int cas = store.ReadInt(section, "CasIndex", 0);
    // This check has to come before the range is looked at, because the checked index selects the
    // row of AnalyteTable below.
    s.casIndex =
        Checked(store, section, "CasIndex", cas, cas >= 0 && cas < kAnalyteCount, 0, replaced);
    const int range = store.ReadInt(section, "RangeIndex", 1);
    const int ranges = AnalyteTable[static_cast<size_t>(s.casIndex)].rangeCount;
    // The upper bound depends on the analyte. An absent key reads as 1, so for an analyte with a
    // single range it is replaced by 0 and listed with an empty found text.
    s.rangeIndex =
        Checked(store, section, "RangeIndex", range, range >= 0 && range < ranges, 0, replaced);
    s.utCode = ReadUnitCode(store, section, "UtCode", replaced);
    LoadFloats(store, section, kLimitKeys, s);
    // A name cut short may end in blanks, which the file cannot keep at a line's end: they
    // go, so that a saved profile loads back as it was saved.
    s.manufacturer = std::string(TrimBlanks(
        FirstChars(store.ReadString(section, "Manufacturer", "Tarvik"), kManufacturerMaxChars)));
    // These three switches are taken without a check, so any integer in the file is passed on.
    s.enabled = store.ReadInt(section, "Enabled", 1);
    s.autoc = store.ReadInt(section, "Autoc", 1);
    s.fast = store.ReadInt(section, "Fast", 1);
    s.printCode = ReadUnitCode(store, section, "PrintCode", replaced);
    LoadFloats(store, section, kThresholdKeys, s);
    return s;
}

// Writes the same keys that LoadSensor reads. A field added to one must be added to the other, or
// it is lost between saving and loading.
void SaveSensor(ISettingsStore& store, int channel, const SensorProfile& s) {
    const std::string section = SensorSection(channel);
    store.WriteInt(section, "CasIndex", s.casIndex);
    store.WriteInt(section, "RangeIndex", s.rangeIndex);
    store.WriteInt(section, "UtCode", s.utCode);
    SaveFloats(store, section, kLimitKeys, s);
    store.WriteString(section, "Manufacturer", s.manufacturer);
    store.WriteInt(section, "Enabled", s.enabled);
    store.WriteInt(section, "Autoc", s.autoc);
    store.WriteInt(section, "Fast", s.fast);
    store.WriteInt(section, "PrintCode", s.printCode);
    SaveFloats(store, section, kThresholdKeys, s);
}

DeviceProfile LoadDevice(const ISettingsStore& store, ProfileReplacements* replaced) {
    DeviceProfile d;
    for (const DeviceKey& k : kDeviceKeys) {
        const int v = store.ReadInt(kDeviceSection, k.key, k.byDefault);
        // The fallback is stored in the record only; the file keeps the rejected value until the
        // profile is saved to it.
        d.*k.field = Checked(store, kDeviceSection, k.key, v, k.allowed(v), k.fallback, replaced);
    }
    return d;
}

void SaveDevice(ISettingsStore& store, const DeviceProfile& d) {
    for (const DeviceKey& k : kDeviceKeys) {
        store.WriteInt(kDeviceSection, k.key, d.*k.field);
    }
}

}  // namespace

ProfileRecord LoadProfile(const ISettingsStore& store, ProfileReplacements* replaced) {
    ProfileRecord profile;
    LoadFlags(store, kSensorFlags, profile);
    for (int i = 0; i < kProfileChannels; ++i) {
        // Replacements are appended channel by channel, before those of the device section.
        profile.sensors[static_cast<size_t>(i)] = LoadSensor(store, i, replaced);
    }
    LoadFlags(store, kDeviceFlags, profile);
    profile.device = LoadDevice(store, replaced);
    return profile;
}

void SaveProfile(ISettingsStore& store, const ProfileRecord& profile) {
    // Has to list every channel: if kProfileChannels grew, the missing entries would be 0 and
    // channel 0 would be written again in their place.
    constexpr int kEveryChannel[kProfileChannels] = {0, 1, 2, 3, 4, 5, 6, 7};
    SaveProfile(store, profile, kEveryChannel);
}

// The sections in the file's order, with the sensor parts of the channels given.
void SaveProfile(ISettingsStore& store, const ProfileRecord& profile,
                 std::span<const int> channels) {
    SaveFlags(store, kSensorFlags, profile);
    // Each channel indexes the sensor array unchecked, so it must be within 0..7. Sections of
    // channels not given stay in the store as they were.
    for (const int channel : channels) {
        SaveSensor(store, channel, profile.sensors[static_cast<size_t>(channel)]);
    }
    SaveFlags(store, kDeviceFlags, profile);
    SaveDevice(store, profile.device);
}

ProfileRecord LoadProfile(const std::filesystem::path& file, ProfileReplacements* replaced) {
    IniFileStore ini;
    // The result can be ignored because a failed load leaves the store empty, and every key then
    // takes its default.
    ini.Load(file);
    return LoadProfile(static_cast<const ISettingsStore&>(ini), replaced);
}

WholeFileResult SaveProfile(const std::filesystem::path& file, const ProfileRecord& profile,
                            WholeFileOptions options) {
    IniFileStore ini;
    // A missing file passes and is created by the save. An unreadable one must stop here, since
    // saving from the empty store would discard all that the file holds.
    if (ini.Load(file) == IniFileStore::LoadResult::kUnreadable) {
        std::error_code ec;
        return {.outcome = WholeFileOutcome::Failed,
                .error = std::filesystem::is_directory(file, ec) ? EISDIR : EACCES,
                .path = file,
                .file = file};
    }
    SaveProfile(static_cast<ISettingsStore&>(ini), profile);
    return ini.Save(file, options);
}

bool SaveProfileFile(const std::filesystem::path& file, const ProfileRecord& profile,
                     std::span<const int> channels) {
    // Nothing is loaded first, so an existing file loses its other sections, keys and comments.
    IniFileStore ini;
    SaveProfile(static_cast<ISettingsStore&>(ini), profile, channels);
    return ini.Save(file).Written();
}
