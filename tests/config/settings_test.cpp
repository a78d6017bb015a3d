/*
 * These tests cover the application settings kept in a store: connection, serial counters, access
 * codes, polynomial lists and the profile, and then the mapping between COM numbers and device
 * paths. The usual pattern is to save from one Settings object and load into a second one on the
 * same store, so that only what was really stored can pass. Access codes also go through a vault
 * whose key lies in a separate file. Many tests spoil that file or a stored code and check the
 * status returned, the codes in use and that the store is left as it was.
 */
#include "config/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "config/build_defaults.h"
#include "config/ini_file_store.h"
#include "config/serial_ports.h"
#include "tests/temp_dir.h"

namespace {

// The order of the members matters: the vault takes its path from dir, and settings is built on
// store and vault, so each has to be declared after what it uses. Each test gets a new fixture,
// hence an empty store and no key file. Building the vault does not create that file.
class SettingsTest : public testing::Test {
protected:
    TempDir dir;
    IniFileStore store;
    AccessCodeVault vault{(dir / "settings.key").string()};
    Settings settings{store, vault};
};

TEST_F(SettingsTest, EmptyStoreGivesTheReadDefaults) {
    settings.LoadConnection();
    EXPECT_EQ(settings.linkType, LinkType::None);
    EXPECT_EQ(settings.comPort, 0);
    EXPECT_EQ(settings.baudRate, 9600);
    EXPECT_EQ(settings.ipAddress, build_defaults::kInstrumentAddress);
    EXPECT_EQ(settings.tcpPort, 502);
    EXPECT_EQ(settings.unitId, 1);
    // With no codes stored there is nothing to open, so the missing key file does not count as a
    // failure and the built-in codes apply.
    EXPECT_EQ(settings.LoadAccessCodes(), VaultStatus::kOk);
    EXPECT_EQ(settings.devicePassword, build_defaults::kDeviceCode);
    EXPECT_EQ(settings.manufacturerPassword, build_defaults::kManufacturerCode);
    EXPECT_EQ(settings.calibrationPassword, build_defaults::kCalibrationCode);
}

TEST_F(SettingsTest, ConnectionRoundTripsIncludingHighAddresses) {
    settings.linkType = LinkType::Network;
    settings.comPort = 3;
    settings.baudRate = 115200;
    // The value is 3232238101, above the int maximum of 2147483647. A read that refused negative
    // numbers or stopped at the int limit would lose it.
    settings.ipAddress = 0xC0A80A15;  // 192.168.10.21: negative as a 32-bit integer
    settings.tcpPort = 1502;
    settings.unitId = 247;
    settings.SaveConnection();
    Settings other(store, vault);
    other.LoadConnection();
    EXPECT_EQ(other.linkType, LinkType::Network);
    EXPECT_EQ(other.comPort, 3);
    EXPECT_EQ(other.baudRate, 115200);
    EXPECT_EQ(other.ipAddress, 0xC0A80A15U);
    EXPECT_EQ(other.tcpPort, 1502);
    EXPECT_EQ(other.unitId, 247);
}

// Fast exchange is off until chosen, and each link type keeps its own choice.
TEST_F(SettingsTest, FastExchangeIsStoredForEachLinkType) {
    settings.LoadConnection();
    EXPECT_FALSE(settings.FastPacing(LinkType::Serial));
    EXPECT_FALSE(settings.FastPacing(LinkType::Network));
    settings.SetFastPacing(LinkType::Network, true);
    // The call is accepted but has no effect: the other two choices stay as they were, and asking
    // for None below gives false.
    settings.SetFastPacing(LinkType::None, true);  // no link type: nothing to keep
    settings.SaveConnection();
    // The defaults passed here are the opposite of the expected values, so a key that was not
    // written fails the check as well.
    EXPECT_EQ(store.ReadInt("Connection", "FastWifi", 0), 1);
    EXPECT_EQ(store.ReadInt("Connection", "FastSerial", 1), 0);
    Settings other{store, vault};
    other.LoadConnection();
    EXPECT_FALSE(other.FastPacing(LinkType::Serial));
    EXPECT_TRUE(other.FastPacing(LinkType::Network));
    EXPECT_FALSE(other.FastPacing(LinkType::None));
}

TEST_F(SettingsTest, SerialCountersAndFlagsAreAdjustedOnRead) {
    // A negative serial loads as 0. Flags are on for a nonzero number, so 7 and -2 both count as
    // set.
    store.WriteInt("SensorSerial", "Serial", -5);
    store.WriteInt("SensorSerial", "Increment", 0);
    store.WriteInt("DeviceCommon", "Serial", -5);
    store.WriteInt("DeviceCommon", "Increment", 7);
    store.WriteInt("DeviceCommon", "ClearJournals", 0);
    store.WriteInt("DeviceCommon", "SetCurTm", -2);
    settings.LoadSensorSerial();
    settings.LoadDeviceCommon();
    EXPECT_EQ(settings.sensorSerial, 0);
    EXPECT_FALSE(settings.sensorSerialIncrement);
    EXPECT_EQ(settings.deviceSerial, 0);
    EXPECT_TRUE(settings.deviceSerialIncrement);
    EXPECT_FALSE(settings.clearJournals);
    EXPECT_TRUE(settings.setCurrentTime);

    settings.SaveDeviceCommon();
    // Saving writes a set flag as 1, which replaces the 7 and the -2 put into the store above.
    EXPECT_EQ(store.ReadInt("DeviceCommon", "Increment", -1), 1);
    EXPECT_EQ(store.ReadInt("DeviceCommon", "SetCurTm", -1), 1);
    settings.sensorSerial = 1234;
    settings.SaveSensorSerial();
    EXPECT_EQ(store.ReadInt("SensorSerial", "Serial", -1), 1234);
    EXPECT_EQ(store.ReadInt("SensorSerial", "Increment", -1), 0);
}

TEST_F(SettingsTest, AccessCodesAreStoredProtectedAndReadBack) {
    settings.devicePassword = "Abcd1234";
    settings.manufacturerPassword = "11223344";
    // An empty code is stored in protected form too, which lets it load back as empty and not as
    // the built-in code.
    settings.calibrationPassword = "";
    ASSERT_EQ(settings.SaveAccessCodes(), VaultStatus::kOk);
    for (const char* key : {"MbWr", "Wr", "St"}) {
        const std::string stored = store.ReadString("Words", key, "");
        EXPECT_EQ(stored.rfind("enc1:", 0), 0U) << key;
    }
    // The whole text of the store is searched, not only the three keys, so a clear copy under some
    // other name would be found too.
    EXPECT_EQ(store.Serialize().find("Abcd1234"), std::string::npos);
    EXPECT_EQ(store.Serialize().find("11223344"), std::string::npos);

    // A second vault on the same path has to take the key from the file and cannot lean on what
    // the first one holds in memory.
    AccessCodeVault freshVault((dir / "settings.key").string());
    Settings other(store, freshVault);
    EXPECT_EQ(other.LoadAccessCodes(), VaultStatus::kOk);
    EXPECT_EQ(other.devicePassword, "Abcd1234");
    EXPECT_EQ(other.manufacturerPassword, "11223344");
    EXPECT_EQ(other.calibrationPassword, "");
}

TEST_F(SettingsTest, EverySaveUsesAFreshNonce) {
    settings.devicePassword = "Abcd1234";
    ASSERT_EQ(settings.SaveAccessCodes(), VaultStatus::kOk);
    const std::string first = store.ReadString("Words", "MbWr", "");
    ASSERT_EQ(settings.SaveAccessCodes(), VaultStatus::kOk);
    // Code and key are the same in both saves, so the two texts can differ only by something new
    // in each save.
    EXPECT_NE(store.ReadString("Words", "MbWr", ""), first);
}

TEST_F(SettingsTest, PlainCodesAreTakenAndRewrittenProtected) {
    store.WriteString("Words", "MbWr", "Oldc0042");
    store.WriteString("Words", "Wr", "87654321");
    // Text without the enc1: prefix is taken as a plain code and is no error. It turns into
    // protected form at the next save, not at the load.
    EXPECT_EQ(settings.LoadAccessCodes(), VaultStatus::kOk);
    EXPECT_EQ(settings.devicePassword, "Oldc0042");
    EXPECT_EQ(settings.manufacturerPassword, "87654321");
    EXPECT_EQ(settings.calibrationPassword, build_defaults::kCalibrationCode);
    ASSERT_EQ(settings.SaveAccessCodes(), VaultStatus::kOk);
    EXPECT_EQ(store.Serialize().find("Oldc0042"), std::string::npos);
    EXPECT_EQ(settings.LoadAccessCodes(), VaultStatus::kOk);
    EXPECT_EQ(settings.devicePassword, "Oldc0042");
}

TEST_F(SettingsTest, DamagedProtectedValuesReadAsTheBuiltInCodesAndAreReported) {
    settings.devicePassword = "Abcd1234";
    settings.manufacturerPassword = "11223344";
    ASSERT_EQ(settings.SaveAccessCodes(), VaultStatus::kOk);
    std::string stored = store.ReadString("Words", "MbWr", "");
    // Three texts have nothing usable after the prefix; the fourth is a real value with one
    // character changed. That character is third from the end, ahead of the padding, which is two
    // characters at most. It becomes A, or B if it was A already, so it differs in each case.
    const std::string damaged[] = {
        "enc1:",
        "enc1:!!!not base64!!!",
        "enc1:AAAA",
        stored.replace(stored.size() - 3, 1, stored[stored.size() - 3] == 'A' ? "B" : "A"),
    };
    for (const std::string& value : damaged) {
        store.WriteString("Words", "MbWr", value);
        EXPECT_EQ(settings.LoadAccessCodes(), VaultStatus::kDamaged) << value;
        EXPECT_EQ(settings.devicePassword, build_defaults::kDeviceCode) << value;
        // Each value opens on its own, so damage to one code leaves the others readable.
        EXPECT_EQ(settings.manufacturerPassword, "11223344");  // the others still open
    }
    // A value protected under another user's key does not open either.
    TempDir otherDir;
    // The second vault creates its own key in the other directory, so its value is well formed but
    // does not belong to the key used here.
    AccessCodeVault otherVault((otherDir / "k.key").string());
    std::string foreign;
    ASSERT_EQ(otherVault.Protect("Abcd1234", foreign), VaultStatus::kOk);
    store.WriteString("Words", "MbWr", foreign);
    EXPECT_EQ(settings.LoadAccessCodes(), VaultStatus::kDamaged);
    EXPECT_EQ(settings.devicePassword, build_defaults::kDeviceCode);
}

TEST_F(SettingsTest, KeyFileIsPrivateAndCreatedOnlyWhenSaving) {
    store.WriteString("Words", "MbWr", "Plain123");
    // Reading a plain code needs no key, so the load must leave no key file behind.
    settings.LoadAccessCodes();
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.key"));
    ASSERT_EQ(settings.SaveAccessCodes(), VaultStatus::kOk);
    struct stat st {};
    ASSERT_EQ(stat((dir / "settings.key").c_str(), &st), 0);
    // The mask drops the file type bits from the mode. What remains must be read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600U);
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(SettingsTest, KeyFileOthersCanReadIsRefused) {
    settings.devicePassword = "Abcd1234";
    ASSERT_EQ(settings.SaveAccessCodes(), VaultStatus::kOk);
    const std::string before = store.Serialize();
    ASSERT_EQ(chmod((dir / "settings.key").c_str(), 0644), 0);

    // The vault is built after the mode change, so it meets the file as it is now.
    AccessCodeVault exposedVault((dir / "settings.key").string());
    Settings other(store, exposedVault);
    EXPECT_EQ(other.LoadAccessCodes(), VaultStatus::kKeyExposed);
    EXPECT_EQ(other.devicePassword, build_defaults::kDeviceCode);
    other.devicePassword = "Newc9999";
    // Without a usable key the save gives up as a whole instead of storing the new code as plain
    // text.
    EXPECT_EQ(other.SaveAccessCodes(), VaultStatus::kKeyExposed);
    EXPECT_EQ(store.Serialize(), before);  // nothing written, above all nothing in clear
}

TEST_F(SettingsTest, ProtectedValueWithoutKeyFileIsReported) {
    settings.devicePassword = "Abcd1234";
    ASSERT_EQ(settings.SaveAccessCodes(), VaultStatus::kOk);
    std::filesystem::remove(dir / "settings.key");
    AccessCodeVault freshVault((dir / "settings.key").string());
    Settings other(store, freshVault);
    // A lost key has its own status, apart from a damaged value. The load also must not make a new
    // key, which could not open the stored code anyway.
    EXPECT_EQ(other.LoadAccessCodes(), VaultStatus::kKeyMissing);
    EXPECT_EQ(other.devicePassword, build_defaults::kDeviceCode);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.key"));
}

TEST_F(SettingsTest, KeyFileOfTheWrongSizeIsUnusable) {
    WriteBytes(dir / "settings.key", "short");
    // The mode is set right on purpose, so that the size is the only thing left to refuse.
    chmod((dir / "settings.key").c_str(), 0600);
    std::string stored;
    EXPECT_EQ(vault.Protect("x", stored), VaultStatus::kKeyWrongSize);
    // The output text stays empty when protecting fails.
    EXPECT_EQ(stored, "");
}

// A refused key file is named by what is wrong with it; every code that was protected
// under it is the built-in default for the run, and saving stores nothing.
TEST_F(SettingsTest, RefusedKeyFileGivesTheBuiltInCodesAndItsReason) {
    struct Case {
        const char* name;
        // Each case changes a key file that worked a moment ago; status is what both load and save
        // must then return.
        std::function<void(const std::filesystem::path&)> spoil;
        VaultStatus status;
    };
    std::vector<Case> cases = {
        {"exposed", [](const auto& key) { chmod(key.c_str(), 0640); }, VaultStatus::kKeyExposed},
        {"short",
         [](const auto& key) {
             WriteBytes(key, "short");
             chmod(key.c_str(), 0600);
         },
         VaultStatus::kKeyWrongSize},
        {"directory",
         [](const auto& key) {
             std::filesystem::remove(key);
             std::filesystem::create_directory(key);
         },
         VaultStatus::kKeyNotAFile},
        {"link",
         [](const auto& key) {
             // The real key keeps its content and only moves aside, so the link itself is the
             // reason for the refusal.
             std::filesystem::rename(key, key.string() + ".real");
             std::filesystem::create_symlink(key.string() + ".real", key);
         },
         VaultStatus::kKeyNotAFile},
    };
    if (geteuid() == 0) {  // only the superuser can give a file away
        cases.push_back({"foreign", [](const auto& key) { ASSERT_EQ(chown(key.c_str(), 1, 1), 0); },
                         VaultStatus::kKeyForeign});
    }
    for (const Case& c : cases) {
        // A directory and store for each case keep one spoiled key from affecting the next.
        TempDir caseDir;
        const std::filesystem::path key = caseDir / "settings.key";
        IniFileStore caseStore;
        {
            // The inner scope ends this vault before the key is spoiled; the one that loads later
            // has to read the file for itself.
            AccessCodeVault saving(key.string());
            Settings saved(caseStore, saving);
            saved.devicePassword = "Abcd1234";
            saved.manufacturerPassword = "11223344";
            saved.calibrationPassword = "556677";
            ASSERT_EQ(saved.SaveAccessCodes(), VaultStatus::kOk) << c.name;
        }
        c.spoil(key);
        const std::string before = caseStore.Serialize();
        AccessCodeVault refused(key.string());
        Settings loaded(caseStore, refused);
        EXPECT_EQ(loaded.LoadAccessCodes(), c.status) << c.name;
        EXPECT_EQ(loaded.devicePassword, build_defaults::kDeviceCode) << c.name;
        EXPECT_EQ(loaded.manufacturerPassword, build_defaults::kManufacturerCode) << c.name;
        EXPECT_EQ(loaded.calibrationPassword, build_defaults::kCalibrationCode) << c.name;
        loaded.devicePassword = "Newc9999";
        EXPECT_EQ(loaded.SaveAccessCodes(), c.status) << c.name;
        EXPECT_EQ(caseStore.Serialize(), before) << c.name;
    }
}

TEST(KeyFileBeside, ReplacesTheSettingsExtension) {
    EXPECT_EQ(KeyFileBeside("/home/u/.config/Tarvik/tarvik-setup.ini"),
              "/home/u/.config/Tarvik/tarvik-setup.key");
}

TEST_F(SettingsTest, PolynomialListsSkipEmptyNamesAndRenumberOnSave) {
    // Count 3 covers the indexes 0 to 2. Name_1 is absent and is skipped, and Name_3 lies outside,
    // so two profiles load.
    store.WriteInt("LmpProfiles", "Count", 3);
    store.WriteString("LmpProfiles", "Name_0", "first");
    store.WriteString("LmpProfiles", "Value_0_0", "1.5");
    store.WriteString("LmpProfiles", "Value_0_4", "e-3");
    store.WriteString("LmpProfiles", "Name_2", "third");
    store.WriteString("LmpProfiles", "Value_2_1", "7");
    store.WriteString("LmpProfiles", "Name_3", "beyond count");
    settings.LoadLmpProfiles(2);
    ASSERT_EQ(settings.lmpProfiles.size(), 2U);
    // Coefficients are kept as text, so e-3 comes through unchanged, and a coefficient that is not
    // stored reads as empty.
    EXPECT_EQ(settings.lmpProfiles[0],
              (Settings::LmpPolyProfile{"first", {"1.5", "", "", "", "e-3"}}));
    EXPECT_EQ(settings.lmpProfiles[1], (Settings::LmpPolyProfile{"third", {"", "7", "", "", ""}}));
    EXPECT_TRUE(settings.oksikLmpProfiles.empty());

    settings.SaveLmpProfiles(2);
    // The list is written without the gap: the profile called third moves from index 2 to 1
    // together with its value.
    EXPECT_EQ(store.ReadInt("LmpProfiles", "Count", -1), 2);
    EXPECT_EQ(store.ReadString("LmpProfiles", "Name_1", ""), "third");
    EXPECT_EQ(store.ReadString("LmpProfiles", "Value_1_1", ""), "7");
    EXPECT_EQ(store.ReadString("LmpProfiles", "Name_2", ""), "third");  // left, beyond Count
    Settings reloaded(store, vault);
    reloaded.LoadLmpProfiles(2);
    EXPECT_EQ(reloaded.lmpProfiles, settings.lmpProfiles);
}

TEST_F(SettingsTest, StoreLmpProfileReplacesOrAppends) {
    // The result is true when the name was added and false when it replaced an entry. Values past
    // the fifth are dropped, and a shorter list changes only the first ones: x, y, z over a to e
    // leaves d and e.
    EXPECT_TRUE(settings.StoreLmpProfile(3, "Ox", {"a", "b", "c", "d", "e", "ignored"}));
    EXPECT_FALSE(settings.StoreLmpProfile(3, "Ox", {"x", "y", "z"}));
    EXPECT_TRUE(settings.StoreLmpProfile(0, "ox", {"1"}));  // names compare exactly
    std::array<std::string, 5> values;
    // Numbers 0, 3 and 7 all reach the same list here, while 2 selects the other one, which is why
    // the search with 2 below finds nothing.
    ASSERT_TRUE(settings.FindLmpProfile(7, "Ox", values));
    EXPECT_EQ(values, (std::array<std::string, 5>{"x", "y", "z", "d", "e"}));
    ASSERT_TRUE(settings.FindLmpProfile(3, "ox", values));
    EXPECT_EQ(values, (std::array<std::string, 5>{"1", "", "", "", ""}));
    EXPECT_FALSE(settings.FindLmpProfile(2, "Ox", values));
    EXPECT_TRUE(settings.lmpProfiles.empty());

    settings.SaveLmpProfiles(3);
    EXPECT_EQ(store.ReadInt("OksikLmpProfiles", "Count", -1), 2);
    // Saving one list does not touch the section of the other, so its Count is still absent and
    // gives the default.
    EXPECT_EQ(store.ReadInt("LmpProfiles", "Count", -1), -1);
}

TEST_F(SettingsTest, HugePolynomialCountDoesNotHang) {
    // The load cannot afford to try each index up to this count, yet five absent names in a row
    // must not end the search before Name_5.
    store.WriteInt("LmpProfiles", "Count", 2147483647);
    store.WriteString("LmpProfiles", "Name_5", "five");
    settings.LoadLmpProfiles(2);
    ASSERT_EQ(settings.lmpProfiles.size(), 1U);
    EXPECT_EQ(settings.lmpProfiles[0].name, "five");
}

TEST_F(SettingsTest, ProfileFollowsTheStore) {
    settings.profile.device.sleep = 9;
    settings.profile.sensors[1].manufacturer = "Газ";
    settings.SaveProfile();
    Settings other(store, vault);
    other.LoadProfile();
    EXPECT_EQ(other.profile, settings.profile);
}

TEST(SerialPorts, OverridesComeFromThePortsSection) {
    IniFileStore store;
    store.WriteString("Ports", "COM3", "/dev/pts/7");
    const SerialPortResolver resolve = MakeSerialPortResolver(store);
    EXPECT_EQ(resolve(3), "/dev/pts/7");
    // Without an override, a number stands for the built-in port one lower: 1 gives ttyS0 and 12
    // gives ttyS11. Numbers below 1 give an empty path.
    EXPECT_EQ(resolve(1), "/dev/ttyS0");
    EXPECT_EQ(resolve(12), "/dev/ttyS11");
    EXPECT_EQ(resolve(0), "");
    EXPECT_EQ(resolve(-1), "");
}

TEST(SerialPorts, AChosenDeviceGetsItsOwnNumberOrTheFirstFreeOne) {
    IniFileStore store;
    store.WriteString("Ports", "COM1", "/dev/pts/3");
    store.WriteString("Ports", "COM3", "/dev/serial/by-id/usb-FTDI_X-if00-port0");
    // The devices present decide which numbers are free. For ttyUSB0, COM1 and COM3 have overrides
    // and COM2 means ttyS1, which is present; COM4 would mean ttyS3, which is not in the list, so
    // 4 is the first free number.
    const std::vector<std::string> present = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"};
    const struct {
        const char* path;
        int port;
    } cases[] = {
        {"/dev/serial/by-id/usb-FTDI_X-if00-port0", 3},  // its override
        {"/dev/ttyS1", 2},                               // built in, number free
        {"/dev/ttyS0", 4},    // built in, but COM1 is another device's: first free, not hiding
        {"/dev/ttyUSB0", 4},  // COM2 would hide /dev/ttyS1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortNumberFor(store, c.path, present), c.port) << c.path;
    }
    AssignPort(store, 4, "/dev/ttyUSB0");
    AssignPort(store, 2, "/dev/ttyS1");  // needs no override
    const SerialPortResolver resolve = MakeSerialPortResolver(store);
    EXPECT_EQ(resolve(4), "/dev/ttyUSB0");
    EXPECT_EQ(resolve(2), "/dev/ttyS1");
    EXPECT_EQ(store.ReadString("Ports", "COM2", "none"), "none");
    // The answer is 4 again, now because of the override written by AssignPort above.
    EXPECT_EQ(PortNumberFor(store, "/dev/ttyUSB0", present), 4);
    AssignPort(store, 3, "/dev/ttyS2");  // a built-in device takes its number back
    // The resolver was built before this last assignment and still shows it, so it looks into the
    // store at each call. The store therefore has to outlive it. The by-id device that held COM3
    // loses the number.
    EXPECT_EQ(resolve(3), "/dev/ttyS2");
}

}  // namespace
