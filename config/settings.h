#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/access_code_vault.h"
#include "config/profile.h"
#include "config/settings_store.h"
#include "domain/link_type.h"

// The application-wide settings: connection, access codes, serial counters and write options,
// the profile record and the thermo-correction polynomial lists, each loaded from and saved
// to the per-user settings store in its own group of keys.
class Settings {
public:
    // A named set of five polynomial coefficient texts, kept exactly as typed.
    struct LmpPolyProfile {
        std::string name;
        std::array<std::string, 5> values;

        bool operator==(const LmpPolyProfile&) const = default;
    };

    static constexpr int kLmpKind = 2;  // selects "LmpProfiles"; any other kind "OksikLmpProfiles"

    Settings(ISettingsStore& store, AccessCodeVault& vault);

    LinkType linkType = LinkType::None;
    int comPort = 0;
    int baudRate = 9600;
    uint32_t ipAddress = 0;  // first octet in the most significant byte
    int tcpPort = 0;
    int unitId = 1;
    // Fast exchange, chosen for each link type on its own, in the order of their numbers.
    std::array<bool, 2> fastPacing{};
    std::string devicePassword;
    std::string manufacturerPassword;
    std::string calibrationPassword;
    bool sensorSerialIncrement = true;
    int sensorSerial = 0;
    bool deviceSerialIncrement = true;
    int deviceSerial = 0;
    bool clearJournals = true;
    bool setCurrentTime = true;
    ProfileRecord profile;
    std::vector<LmpPolyProfile> lmpProfiles;
    std::vector<LmpPolyProfile> oksikLmpProfiles;

    // The fast exchange choice of a link type; false for a link type without one.
    bool FastPacing(LinkType link) const;
    void SetFastPacing(LinkType link, bool fast);
    void LoadConnection();
    void SaveConnection();
    // A code that cannot be revealed is the built-in code for this run (the stored value
    // stays); the result names the first problem.
    VaultStatus LoadAccessCodes();
    // Writes all three codes protected, or none of them when they cannot be protected.
    VaultStatus SaveAccessCodes();
    // The file of the key that protects the stored codes.
    const std::string& KeyFile() const { return vault_.KeyFile(); }
    // The store itself, for the pages' own keys.
    ISettingsStore& Store() const { return store_; }
    void LoadSensorSerial();
    void SaveSensorSerial();
    void LoadDeviceCommon();
    void SaveDeviceCommon();
    void LoadProfile();
    void SaveProfile();

    void LoadLmpProfiles(int kind);
    void SaveLmpProfiles(int kind);
    bool FindLmpProfile(int kind, std::string_view name, std::array<std::string, 5>& values) const;
    // Replaces the first values of an existing profile (false) or appends a new one (true).
    bool StoreLmpProfile(int kind, std::string_view name, const std::vector<std::string>& values);
    // The profiles of a kind's list, in list order.
    const std::vector<LmpPolyProfile>& LmpList(int kind) const;

private:
    std::vector<LmpPolyProfile>& LmpList(int kind);

    ISettingsStore& store_;
    AccessCodeVault& vault_;
};
