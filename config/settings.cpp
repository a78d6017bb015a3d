/*
 * Moves groups of settings between public fields in memory and sections of the settings store.
 * Each load overwrites its fields and each save writes them as they stand, so a change lasts only
 * once the matching save has run, and a save without an earlier load stores the field defaults.
 * The access codes alone pass through the vault on the way in and out. The profile lists are
 * picked by kind, and the same kind must be used for loading, editing and saving a list.
 */
#include "config/settings.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "config/build_defaults.h"

namespace {

constexpr std::string_view kConnection = "Connection";
// The fast exchange choice of the serial port and of the network link.
constexpr std::string_view kFastPacingKeys[] = {"FastSerial", "FastWifi"};
constexpr std::string_view kWords = "Words";
constexpr std::string_view kSensorSerialSection = "SensorSerial";
constexpr std::string_view kDeviceCommon = "DeviceCommon";
constexpr int kDefaultTcpPort = 502;
// Bounds the walk over a damaged "Count"; real lists hold a handful of profiles.
constexpr int kMaxLmpProfiles = 1000;

// Ties a key in the store to the field that holds the code and to the text used when none can be
// read.
struct CodeKey {
    std::string_view key;
    std::string Settings::*field;
    std::string_view builtIn;
};

// Loading and saving both walk this table, so a row added here is covered by both.
constexpr CodeKey kCodeKeys[] = {
    {"MbWr", &Settings::devicePassword, build_defaults::kDeviceCode},
    {"Wr", &Settings::manufacturerPassword, build_defaults::kManufacturerCode},
    {"St", &Settings::calibrationPassword, build_defaults::kCalibrationCode},
};

// Where the fast exchange choice of a link type is kept; a link type without one has none.
std::optional<size_t> FastPacingSlot(LinkType link) {
    switch (link) {
        case LinkType::Serial:
            // The slot indexes both fastPacing and kFastPacingKeys, so the two must keep one
            // order: 0 is "FastSerial", 1 is "FastWifi".
            return 0;
        case LinkType::Network:
            return 1;
        default:
            return std::nullopt;
    }
}

int NonNegative(int v) {
    return v < 0 ? 0 : v;
}

// Must split the kinds exactly as LmpList does, or a list would be saved under the other list's
// section.
std::string_view LmpSection(int kind) {
    return kind == Settings::kLmpKind ? "LmpProfiles" : "OksikLmpProfiles";
}

std::string NameKey(int n) {
    return "Name_" + std::to_string(n);
}

// Both numbers count from 0: the second coefficient of the fourth profile is "Value_3_1".
std::string ValueKey(int n, int j) {
    return "Value_" + std::to_string(n) + "_" + std::to_string(j);
}

}  // namespace

Settings::Settings(ISettingsStore& store, AccessCodeVault& vault) : store_(store), vault_(vault) {}

bool Settings::FastPacing(LinkType link) const {
    const std::optional<size_t> slot = FastPacingSlot(link);
    return slot && fastPacing[*slot];
}

void Settings::SetFastPacing(LinkType link, bool fast) {
    // A link type without a slot is ignored, which matches FastPacing answering false for it.
    if (const std::optional<size_t> slot = FastPacingSlot(link)) {
        fastPacing[*slot] = fast;
    }
}

void Settings::LoadConnection() {
    linkType = static_cast<LinkType>(
        store_.ReadInt(kConnection, "Type", static_cast<int>(LinkType::None)));
    comPort = store_.ReadInt(kConnection, "ModbusPort", 0);
    baudRate = store_.ReadInt(kConnection, "ModbusRate", 9600);
    ipAddress = static_cast<uint32_t>(
        store_.ReadInt(kConnection, "IP", static_cast<int>(build_defaults::kInstrumentAddress)));
    tcpPort = store_.ReadInt(kConnection, "IpPort", kDefaultTcpPort);
    unitId = store_.ReadInt(kConnection, "IpDevId", 1);
    for (size_t link = 0; link < fastPacing.size(); ++link) {
        fastPacing[link] = store_.ReadInt(kConnection, kFastPacingKeys[link], 0) != 0;
    }
}

void Settings::SaveConnection() {
    store_.WriteInt(kConnection, "Type", static_cast<int>(linkType));
    store_.WriteInt(kConnection, "ModbusPort", comPort);
    store_.WriteInt(kConnection, "ModbusRate", baudRate);
    store_.WriteInt(kConnection, "IP", static_cast<int>(ipAddress));
    store_.WriteInt(kConnection, "IpPort", tcpPort);
    store_.WriteInt(kConnection, "IpDevId", unitId);
    for (size_t link = 0; link < fastPacing.size(); ++link) {
        store_.WriteInt(kConnection, kFastPacingKeys[link], fastPacing[link] ? 1 : 0);
    }
}

VaultStatus Settings::LoadAccessCodes() {
    VaultStatus first = VaultStatus::kOk;
    // The walk goes on after a failure, so one unreadable code does not keep the others from
    // loading; only the first failing status is kept for the result.
    for (const CodeKey& k : kCodeKeys) {
        const std::string stored = store_.ReadString(kWords, k.key, k.builtIn);
        const VaultStatus status = vault_.Reveal(stored, this->*k.field);
        if (status != VaultStatus::kOk) {
            // Replaces whatever the failed call left in the field, so the field always ends up
            // with a defined value.
            this->*k.field = k.builtIn;
        }
        if (first == VaultStatus::kOk) {
            first = status;
        }
    }
    return first;
}

VaultStatus Settings::SaveAccessCodes() {
    // Protected texts are collected here first and written in a second pass. If the second code
    // fails, the first has not reached the store yet and the stored set stays consistent.
    std::array<std::string, std::size(kCodeKeys)> stored;
    for (size_t i = 0; i < stored.size(); ++i) {
        const VaultStatus status = vault_.Protect(this->*kCodeKeys[i].field, stored[i]);
        if (status != VaultStatus::kOk) {
            return status;
        }
    }
    for (size_t i = 0; i < stored.size(); ++i) {
        store_.WriteString(kWords, kCodeKeys[i].key, stored[i]);
    }
    return VaultStatus::kOk;
}

void Settings::LoadSensorSerial() {
    // A negative stored number becomes 0, while a missing one starts at 0.
    sensorSerial = NonNegative(store_.ReadInt(kSensorSerialSection, "Serial", 0));
    sensorSerialIncrement = store_.ReadInt(kSensorSerialSection, "Increment", 1) != 0;
}

void Settings::SaveSensorSerial() {
    store_.WriteInt(kSensorSerialSection, "Serial", sensorSerial);
    store_.WriteInt(kSensorSerialSection, "Increment", sensorSerialIncrement ? 1 : 0);
}

void Settings::LoadDeviceCommon() {
    deviceSerial = NonNegative(store_.ReadInt(kDeviceCommon, "Serial", 0));
    // Any value but 0 switches an option on, and a missing key counts as on.
    deviceSerialIncrement = store_.ReadInt(kDeviceCommon, "Increment", 1) != 0;
    clearJournals = store_.ReadInt(kDeviceCommon, "ClearJournals", 1) != 0;
    setCurrentTime = store_.ReadInt(kDeviceCommon, "SetCurTm", 1) != 0;
}

void Settings::SaveDeviceCommon() {
    store_.WriteInt(kDeviceCommon, "Serial", deviceSerial);
    store_.WriteInt(kDeviceCommon, "Increment", deviceSerialIncrement ? 1 : 0);
    store_.WriteInt(kDeviceCommon, "ClearJournals", clearJournals ? 1 : 0);
    store_.WriteInt(kDeviceCommon, "SetCurTm", setCurrentTime ? 1 : 0);
}

void Settings::LoadProfile() {
    // The leading :: reaches the free function; the plain name would find this member, which takes
    // no arguments. The cast passes the store on as read-only.
    profile = ::LoadProfile(static_cast<const ISettingsStore&>(store_));
}

void Settings::SaveProfile() {
    ::SaveProfile(store_, profile);
}

std::vector<Settings::LmpPolyProfile>& Settings::LmpList(int kind) {
    return kind == kLmpKind ? lmpProfiles : oksikLmpProfiles;
}

const std::vector<Settings::LmpPolyProfile>& Settings::LmpList(int kind) const {
    return kind == kLmpKind ? lmpProfiles : oksikLmpProfiles;
}

void Settings::LoadLmpProfiles(int kind) {
    std::vector<LmpPolyProfile>& list = LmpList(kind);
    // Loading replaces the list, so profiles not yet saved are dropped.
    list.clear();
    const std::string_view section = LmpSection(kind);
    // A negative count makes the loop run zero times, and a count of 5000 is cut to 1000.
    const int count = std::min(store_.ReadInt(section, "Count", 0), kMaxLmpProfiles);
    for (int i = 0; i < count; ++i) {
        LmpPolyProfile p;
        p.name = store_.ReadString(section, NameKey(i), "");
        // A nameless entry is skipped but keeps its number in the store. With a count of 3 and an
        // empty "Name_1", the list holds entries 0 and 2, and the next save renumbers them 0 and
        // 1.
        if (p.name.empty()) {
            continue;
        }
        for (int j = 0; j < static_cast<int>(p.values.size()); ++j) {
            p.values[static_cast<size_t>(j)] = store_.ReadString(section, ValueKey(i, j), "");
        }
        list.push_back(std::move(p));
    }
}

void Settings::SaveLmpProfiles(int kind) {
    const std::vector<LmpPolyProfile>& list = LmpList(kind);
    const std::string_view section = LmpSection(kind);
    // The count alone marks the end of the list. After shrinking from five profiles to three, the
    // keys numbered 3 and 4 are not touched here, but loading stops before them.
    store_.WriteInt(section, "Count", static_cast<int>(list.size()));
    for (size_t n = 0; n < list.size(); ++n) {
        const int index = static_cast<int>(n);
        store_.WriteString(section, NameKey(index), list[n].name);
        for (int j = 0; j < static_cast<int>(list[n].values.size()); ++j) {
            store_.WriteString(section, ValueKey(index, j), list[n].values[static_cast<size_t>(j)]);
        }
    }
}

bool Settings::FindLmpProfile(int kind, std::string_view name,
                              std::array<std::string, 5>& values) const {
    // The first profile with the name wins; when none matches, values keeps what the caller had in
    // it.
    for (const LmpPolyProfile& p : LmpList(kind)) {
        if (p.name == name) {
            values = p.values;
            return true;
        }
    }
    return false;
}

// Changes the list in memory only; SaveLmpProfiles has to follow for the change to be kept.
bool Settings::StoreLmpProfile(int kind, std::string_view name,
                               const std::vector<std::string>& values) {
    std::vector<LmpPolyProfile>& list = LmpList(kind);
    auto it = std::find_if(list.begin(), list.end(),
                           [name](const LmpPolyProfile& p) { return p.name == name; });
    const bool added = it == list.end();
    if (added) {
        list.push_back(LmpPolyProfile{std::string(name), {}});
        // Appending may move the list's storage and invalidate the iterator, so it is taken anew.
        it = std::prev(list.end());
    }
    // Surplus values are ignored and missing ones leave the old text: two values given for an
    // existing profile replace the first two and keep the other three, while in a new profile
    // those three stay empty.
    const size_t n = std::min(values.size(), it->values.size());
    std::copy_n(values.begin(), n, it->values.begin());
    return added;
}
