/*
 * These tests check how a profile record is read from and written to a settings store or an INI
 * file. Most feed INI text to the loader and compare fields or the whole record, which shows both
 * the value under test and that its neighbours stayed put. The others save a record, look at the
 * file's layout or bytes, and load it back. Two sets of defaults matter throughout: those of a
 * freshly built record and those a load gives for absent keys, which differ in the range index.
 */
#include "config/profile.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "config/ini_file_store.h"
#include "tests/temp_dir.h"

namespace {

// The cast names the overload that works on a store; LoadProfile also has a form that takes a file
// path.
ProfileRecord LoadText(const std::string& text) {
    IniFileStore ini;
    ini.Parse(text);
    return LoadProfile(static_cast<const ISettingsStore&>(ini));
}

// What a load of an absent key gives: the construction defaults except "RangeIndex" 1.
ProfileRecord LoadedDefaults() {
    ProfileRecord p;
    // A fresh record has range index 0 and saves it as RangeIndex=0, so the 1 set here stands for
    // a key that is absent, not for one that was saved from defaults.
    for (SensorProfile& s : p.sensors) {
        s.rangeIndex = 1;
    }
    return p;
}

TEST(Profile, FileWithOnlyAWrongRateGivesDefaultsAndTheRateFallback) {
    const ProfileRecord p = LoadText("[Device]\r\nModbusRate=4800\r\n");
    ProfileRecord expected = LoadedDefaults();
    expected.device.modbusRate = 115200;
    // Comparing whole records shows that the one wrong rate disturbs no other field.
    EXPECT_EQ(p, expected);
    EXPECT_EQ(p.sensors[3].rangeIndex, 1);
    EXPECT_EQ(p.sensors[3].ch, -1.0F);
    EXPECT_EQ(p.sensors[3].cl, -1.0F);
}

TEST(Profile, DeviceValuesOutsideTheirChecksFallBack) {
    struct Case {
        const char* key;
        const char* value;
        // A pointer to member lets one loop check a different int field in each row.
        int DeviceProfile::*field;
        int loaded;
    };
    // Several rows sit on both sides of a limit: ModbusAddr keeps 247 but turns 248 into 1, and
    // AverLength keeps 25 but turns 26 into 20. A refused value is thus replaced by a fixed
    // fallback and not by the nearest limit. Sound=-12 is kept as read, and MeMode=abc gives the 0
    // that text without a number parses to.
    const Case cases[] = {
        {"LopoBrightness", "9", &DeviceProfile::lopoBrightness, 7},
        {"LopoBrightness", "3", &DeviceProfile::lopoBrightness, 3},
        {"Sleep", "11", &DeviceProfile::sleep, 5},
        {"Sleep", "0", &DeviceProfile::sleep, 0},
        {"MaintenPeriod", "0", &DeviceProfile::maintenPeriod, 30},
        {"MaintenPeriod", "365", &DeviceProfile::maintenPeriod, 365},
        {"SensorsCount", "9", &DeviceProfile::sensorsCount, 8},
        {"SensorsCount", "0", &DeviceProfile::sensorsCount, 0},
        {"MePeriod", "3", &DeviceProfile::mePeriod, 5},
        {"MePeriod", "30", &DeviceProfile::mePeriod, 30},
        {"MePeriodLong", "45", &DeviceProfile::mePeriodLong, 45},
        {"MePeriodLong", "50", &DeviceProfile::mePeriodLong, 30},
        {"StorePeriod", "20", &DeviceProfile::storePeriod, 30},
        {"AverLength", "25", &DeviceProfile::averLength, 25},
        {"AverLength", "26", &DeviceProfile::averLength, 20},
        {"Brightness", "-1", &DeviceProfile::brightness, 7},
        {"ModbusAddr", "248", &DeviceProfile::modbusAddr, 1},
        {"ModbusAddr", "247", &DeviceProfile::modbusAddr, 247},
        {"ModbusRate", "38400", &DeviceProfile::modbusRate, 38400},
        {"LowBattery", "101", &DeviceProfile::lowBattery, 10},
        {"LowBattery", "100", &DeviceProfile::lowBattery, 100},
        {"Sound", "-12", &DeviceProfile::sound, -12},
        {"MeMode", "abc", &DeviceProfile::meMode, 0},
    };
    for (const Case& c : cases) {
        const ProfileRecord p = LoadText(std::string("[Device]\n") + c.key + "=" + c.value + "\n");
        EXPECT_EQ(p.device.*c.field, c.loaded) << c.key << "=" << c.value;
    }
}

TEST(Profile, SensorValuesFollowTheLoadChecks) {
    // For the float keys an empty value counts as absent: ThUp1= gives 1e9 and CH= gives -1. Text
    // that is there but holds no number, such as ThDn1=abc, gives 0 instead.
    const ProfileRecord p = LoadText(
        "[ProfileSensor_0]\nCasIndex=5\nRangeIndex=1\nUtCode=-3\nPrintCode=7\n"
        "[ProfileSensor_1]\nCasIndex=19\nRangeIndex=-2\nUtCode=7\nPrintCode=4\n"
        "[ProfileSensor_2]\nCasIndex=7\nRangeIndex=5\nThUp1=\nThUp2=0\nThDn1=abc\nCH=\nCL=0.5\n"
        "[ProfileSensor_3]\nEnabled=5\nAutoc=-1\nFast=0\n");
    EXPECT_EQ(p.sensors[0].casIndex, 5);
    EXPECT_EQ(p.sensors[0].rangeIndex, 0);  // He has one range
    // A negative UtCode is kept as read, while the 7 in the next section is refused and becomes
    // -1.
    EXPECT_EQ(p.sensors[0].utCode, -3);
    EXPECT_EQ(p.sensors[0].printCode, -1);
    EXPECT_EQ(p.sensors[1].casIndex, 0);
    EXPECT_EQ(p.sensors[1].rangeIndex, 0);
    EXPECT_EQ(p.sensors[1].utCode, -1);
    EXPECT_EQ(p.sensors[1].printCode, 4);
    EXPECT_EQ(p.sensors[2].rangeIndex, 5);
    EXPECT_EQ(p.sensors[2].thUp1, 1e9F);
    EXPECT_EQ(p.sensors[2].thUp2, 0.0F);
    EXPECT_EQ(p.sensors[2].thDn1, 0.0F);
    EXPECT_EQ(p.sensors[2].thDn2, 1e9F);
    EXPECT_EQ(p.sensors[2].ch, -1.0F);
    EXPECT_EQ(p.sensors[2].cl, 0.5F);
    EXPECT_EQ(p.sensors[3].enabled, 5);  // taken as it is
    EXPECT_EQ(p.sensors[3].autoc, -1);
    EXPECT_EQ(p.sensors[3].fast, 0);
}

TEST(Profile, ReplacedValuesAreListedWithTheTextFoundAndTheValueUsed) {
    IniFileStore ini;
    ini.Parse(
        "[ProfileSensor_2]\r\nCasIndex=5\r\nRangeIndex=1\r\nUtCode=7\r\nPrintCode=-3\r\n"
        "[Device]\r\nSleep=11\r\nMePeriod=abc\r\nBrightness=4\r\nModbusRate=4800\r\n");
    ProfileReplacements replaced;
    const ProfileRecord p = LoadProfile(static_cast<const ISettingsStore&>(ini), &replaced);
    // Entries follow the order in which the loader checks the keys, not the order in the file:
    // Sleep stands before MePeriod in the text but after it here. The third column is the raw
    // text, so abc is listed and not the 0 it parses to. Accepted values such as Brightness=4 and
    // absent keys make no entry.
    const ProfileReplacements expected = {
        {"ProfileSensor_2", "RangeIndex", "1", "0"}, {"ProfileSensor_2", "UtCode", "7", "-1"},
        {"Device", "MePeriod", "abc", "5"},          {"Device", "Sleep", "11", "5"},
        {"Device", "ModbusRate", "4800", "115200"},
    };
    EXPECT_EQ(replaced, expected);
    EXPECT_EQ(p.sensors[2].printCode, -3);  // negative: kept, it means the range's unit
    EXPECT_EQ(p.device.brightness, 4);
    EXPECT_EQ(p, LoadText(ini.Serialize()));  // listing changes nothing in what is loaded
}

TEST(Profile, WriteFlagsBecomeZeroOrOne) {
    // A flag is on for a nonzero number, -1 included. WrDevCommons is not in the text and comes
    // out on.
    const ProfileRecord p =
        LoadText("[Profile]\nWrSensor=0\nWrModbus=5\nWrDevSound=0\nWrDevModbus=-1\n");
    EXPECT_FALSE(p.wrSensor);
    EXPECT_TRUE(p.wrModbus);
    EXPECT_FALSE(p.wrDevSound);
    EXPECT_TRUE(p.wrDevModbus);
    EXPECT_TRUE(p.wrDevCommons);
}

TEST(Profile, SavedDefaultsLoadBackAsDefaults) {
    TempDir dir;
    ASSERT_TRUE(SaveProfile(dir / "profile.ini", ProfileRecord{}));
    // This holds although an absent RangeIndex loads as 1, because the save writes RangeIndex=0
    // explicitly.
    EXPECT_EQ(LoadProfile(dir / "profile.ini"), ProfileRecord{});
    IniFileStore store;
    SaveProfile(static_cast<ISettingsStore&>(store), ProfileRecord{});
    EXPECT_EQ(LoadProfile(static_cast<const ISettingsStore&>(store)), ProfileRecord{});
}

TEST(Profile, MissingFileGivesTheLoadDefaults) {
    TempDir dir;
    // A file that does not exist is no error here; it loads like one with no keys.
    EXPECT_EQ(LoadProfile(dir / "absent.ini"), LoadedDefaults());
}

// Section headers and key names of a file, in file order.
std::vector<std::string> Layout(const std::string& text) {
    std::vector<std::string> out;
    // Group 1 is a whole section header, group 2 the key name before the equals sign. With
    // multiline the caret matches at each line start, so words inside a value are not taken for
    // keys. The regex needs a name of its own because the iterator keeps a pointer to it.
    const std::regex line(R"((\[[^\]]+\])|^([A-Za-z0-9_]+)=)", std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
        out.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
    return out;
}

TEST(Profile, NewFileHasTheFixedSectionAndKeyOrder) {
    TempDir dir;
    ASSERT_TRUE(SaveProfile(dir / "p.ini", ProfileRecord{}));
    // The order is spelled out by hand, so moving a key in the save code fails here.
    std::vector<std::string> expected = {"[Profile]",    "WrSensor",      "WrModbus",
                                         "WrDevCommons", "WrDevChannels", "WrDevSound",
                                         "WrDevScreen",  "WrDevModbus"};
    for (int i = 0; i < 8; ++i) {
        expected.push_back("[ProfileSensor_" + std::to_string(i) + "]");
        for (const char* k :
             {"CasIndex", "RangeIndex", "UtCode", "CH", "CL", "Manufacturer", "Enabled", "Autoc",
              "Fast", "PrintCode", "ThUp1", "ThUp2", "ThDn1", "ThDn2"}) {
            expected.push_back(k);
        }
    }
    expected.push_back("[Device]");
    for (const char* k :
         {"SensorsCount", "Autoc", "MeMode", "MePeriod", "MePeriodLong", "StorePeriod",
          "AverLength", "Sound", "Sleep", "Brightness", "LopoBrightness", "ModbusAddr",
          "ModbusRate", "LowBattery", "MaintenPeriod"}) {
        expected.push_back(k);
    }
    const std::string text = ReadBytes(dir / "p.ini");
    EXPECT_EQ(Layout(text), expected);
    EXPECT_NE(text.find("[ProfileSensor_0]\r\nCasIndex=0\r\nRangeIndex=0\r\nUtCode=-1\r\n"
                        "CH=-1.000000\r\nCL=-1.000000\r\nManufacturer=Tarvik\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("ThDn2=1000000000.000000\r\n"), std::string::npos);
}

TEST(Profile, SavingIntoAnExistingFileKeepsForeignKeysAndComments) {
    TempDir dir;
    WriteBytes(dir / "p.ini",
               "; profile for line 3\r\n[Device]\r\nOwner=plant\r\nSleep=2\r\n[Notes]\r\nA=b\r\n");
    ProfileRecord p;
    p.device.sleep = 8;
    ASSERT_TRUE(SaveProfile(dir / "p.ini", p));
    const std::string text = ReadBytes(dir / "p.ini");
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test.
    EXPECT_EQ(text.rfind("; profile for line 3\r\n", 0), 0U) << text;
    // Sleep is replaced where it stands, after the foreign Owner key; SensorsCount is the first
    // key the section lacked and is added behind it.
    EXPECT_NE(text.find("[Device]\r\nOwner=plant\r\nSleep=8\r\nSensorsCount=8\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[Notes]\r\nA=b\r\n"), std::string::npos);
    EXPECT_EQ(LoadProfile(dir / "p.ini"), p);
}

TEST(Profile, CyrillicManufacturerSurvivesAWindows1251File) {
    TempDir dir;
    // "ГазПрибор" in Windows-1251.
    WriteBytes(dir / "p.ini",
               "[ProfileSensor_4]\r\nManufacturer=\xC3\xE0\xE7\xCF\xF0\xE8\xE1\xEE\xF0\r\n");
    // The record holds the name as UTF-8, 18 bytes for nine letters, and the save turns it back
    // into nine single bytes.
    ProfileRecord p = LoadProfile(dir / "p.ini");
    EXPECT_EQ(p.sensors[4].manufacturer, "ГазПрибор");
    ASSERT_TRUE(SaveProfile(dir / "q.ini", p));
    EXPECT_NE(
        ReadBytes(dir / "q.ini").find("Manufacturer=\xC3\xE0\xE7\xCF\xF0\xE8\xE1\xEE\xF0\r\n"),
        std::string::npos);
    EXPECT_EQ(LoadProfile(dir / "q.ini"), p);
}

TEST(Profile, ManufacturerIsCutAt511Characters) {
    const std::string longName(600, '\xE0');  // "а" repeated, one byte each in the file
    const ProfileRecord p = LoadText("[ProfileSensor_0]\nManufacturer=" + longName + "\n");
    std::string expected;
    // The letter takes two bytes in UTF-8, so the string constructor that repeats one char cannot
    // build this. The limit counts characters: 511 of them make 1022 bytes here.
    for (int i = 0; i < 511; ++i) {
        expected += "а";
    }
    EXPECT_EQ(p.sensors[0].manufacturer, expected);
}

TEST(Profile, ManufacturerCutBeforeBlanksLoadsBackAsSaved) {
    const std::string name = std::string(509, 'x') + " \t tail";
    const ProfileRecord p = LoadText("[ProfileSensor_0]\nManufacturer=" + name + "\n");
    // The cut at 511 characters leaves 509 letters, a blank and a tab. These end blanks have to go
    // too: reading a file trims values, so a name saved with them would load back different.
    EXPECT_EQ(p.sensors[0].manufacturer, std::string(509, 'x'));
    IniFileStore saved;
    SaveProfile(static_cast<ISettingsStore&>(saved), p);
    EXPECT_EQ(LoadText(saved.Serialize()), p);
}

TEST(Profile, StoreRoundTripKeepsEveryField) {
    ProfileRecord p;
    p.wrSensor = false;
    p.wrDevScreen = false;
    // The values fill the fields in declaration order, so adding or moving a field means changing
    // these lists. Each value also has to pass the load checks, or the loader would replace it and
    // the records would differ.
    p.sensors[7] = {7, 5, 4, 57.5F, 0.25F, "Газ", 0, 0, 0, 2, 10.0F, 20.0F, 0.0F, -1.0F};
    p.device = {4, 0, 1, 10, 60, 45, 30, 3, 0, 2, 5, 200, 38400, 25, 90};
    IniFileStore store;
    SaveProfile(static_cast<ISettingsStore&>(store), p);
    EXPECT_EQ(LoadProfile(static_cast<const ISettingsStore&>(store)), p);
}

TEST(Profile, BadInputLoadsWithoutCrashing) {
    const std::string nasty =
        "garbage line\r\n[Device\r\n=\r\n[Device]\r\nSleep=4\r\nSleep=6\r\n"
        "ModbusAddr=99999999999999999999\r\n\x01\x02\xFF\xFE\r\n[ProfileSensor_2]\r\n"
        "CH=1e999\r\nThUp1=--5\r\nCasIndex=18\r\nRangeIndex=3\r\nLowBattery=5";
    const ProfileRecord p = LoadText(nasty);
    // The long number first stops at the largest int, then fails the address check and falls back
    // to 1.
    EXPECT_EQ(p.device.modbusAddr, 1);
    EXPECT_EQ(p.device.sleep, 4);  // the first of duplicated keys counts
    // 1e999 is beyond a double and --5 does not start with a number. Both keys have text, so they
    // give 0 and not the defaults -1 and 1e9.
    EXPECT_EQ(p.sensors[2].ch, 0.0F);
    EXPECT_EQ(p.sensors[2].thUp1, 0.0F);
    EXPECT_EQ(p.sensors[2].casIndex, 18);
    EXPECT_EQ(p.sensors[2].rangeIndex, 3);
}

}  // namespace
