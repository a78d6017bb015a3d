#include "commissioning/profile_file.h"

#include <gtest/gtest.h>

#include <string>

#include "config/ini_file_store.h"

namespace {

using namespace commissioning;

std::string Lines(const std::vector<ProfileFault>& faults) {
    std::string text;
    for (const ProfileFault& fault : faults) {
        text += FaultText(fault) + "\n";
    }
    return text;
}

// Every fault of a file is found, on its own line, and the other lines are read as they are.
TEST(ProfileFile, EachFaultIsNamedWithItsLine) {
    struct Case {
        const char* body;  // stands on line 3, after "[Device]" and "Sleep=3"
        int line;
        const char* key;
    };
    const Case cases[] = {
        {"Brightness=abc", 3, "Brightness"},
        {"Brightness=9", 3, "Brightness"},
        {"Brightness=-1", 3, "Brightness"},
        {"Brightness=2.5", 3, "Brightness"},
        {"ModbusRate=4800", 3, "ModbusRate"},
        {"Sound=abc", 3, "Sound"},
        {"Sleep=4", 3, "Sleep"},  // given twice
        {"Sleepy=4", 3, "Sleepy"},
        {"just words", 3, ""},
        {"[Device]", 3, ""},
        {"[Devices]\r\nSleep=4", 3, ""},
        {"[ProfileSensor_0]\r\nThUp1=abc", 4, "ThUp1"},
        {"[ProfileSensor_0]\r\nThUp1=-5", 4, "ThUp1"},
        {"[ProfileSensor_0]\r\nEnabled=abc", 4, "Enabled"},
        {"[ProfileSensor_0]\r\nCH=abc", 4, "CH"},
        {"[ProfileSensor_0]\r\nCH=12.25", 4, "CH"},
        {"[ProfileSensor_0]\r\nThUpl=20", 4, "ThUpl"},
        {"[ProfileSensor_0]\r\nManufacturer=A,B", 4, "Manufacturer"},
        {"[ProfileSensor_0]\r\nRangeIndex=1", 4, "RangeIndex"},
        {"[ProfileSensor_0]\r\nCasIndex=5\r\nRangeIndex=1", 5, "RangeIndex"},
        {"[ProfileSensor_0]\r\nCasIndex=19", 4, "CasIndex"},
        // NO, range 0..30 mg/m3.
        {"[ProfileSensor_0]\r\nCasIndex=1\r\nRangeIndex=0\r\nThUp1=500", 6, "ThUp1"},
        {"[ProfileSensor_0]\r\nCasIndex=1\r\nRangeIndex=0\r\nCL=400\r\nCH=300", 6, "CL"},
        {"[ProfileSensor_0]\r\nCasIndex=5\r\nUtCode=3", 5, "UtCode"},
        {"[ProfileSensor_0]\r\nCL=40\r\nCH=30", 4, "CL"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("[Device]\r\nSleep=3\r\n") + c.body + "\r\n";
        const ProfileFile file = ParseProfileFile(text);
        ASSERT_EQ(file.faults.size(), 1U) << c.body << "\n" << Lines(file.faults);
        EXPECT_EQ(file.faults[0].line, c.line) << c.body;
        EXPECT_EQ(file.faults[0].key, c.key) << c.body;
        EXPECT_EQ(file.record.device.sleep, 3) << c.body;
        EXPECT_TRUE(file.held.Has("Device", "Sleep")) << c.body;
    }
}

TEST(ProfileFile, FaultsOfSeveralLinesAreAllListedInLineOrder) {
    const ProfileFile file = ParseProfileFile(
        "[ProfileSensor_2]\nThUp1=abc\n[Device]\nSleep=11\nBogus=1\n[ProfileSensor_2]\n");
    ASSERT_EQ(file.faults.size(), 4U) << Lines(file.faults);
    EXPECT_EQ(file.faults[0].line, 2);
    EXPECT_EQ(file.faults[1].line, 4);
    EXPECT_EQ(file.faults[2].line, 5);
    EXPECT_EQ(file.faults[3].line, 6);
    EXPECT_NE(FaultText(file.faults[1]).find("строка 4, [Device] Sleep=11: Допустимо от 0 до 10"),
              std::string::npos)
        << FaultText(file.faults[1]);
}

// What the tool writes, read back strictly, is the same record with every key held.
TEST(ProfileFile, AProfileTheToolWroteReadsBackWhole) {
    ProfileRecord written;
    written.wrModbus = false;
    written.sensors[1].casIndex = 7;
    written.sensors[1].rangeIndex = 4;
    written.sensors[1].ch = 57.5F;
    written.sensors[1].thUp1 = 15;
    written.sensors[1].thDn2 = 0;
    written.sensors[1].manufacturer = "Тарвик";
    written.device.sleep = 9;
    IniFileStore ini;
    SaveProfile(static_cast<ISettingsStore&>(ini), written);
    const ProfileFile file = ParseProfileFile(ini.Serialize());
    EXPECT_TRUE(file.faults.empty()) << Lines(file.faults);
    EXPECT_EQ(file.record, written);
    EXPECT_TRUE(file.held.Has("ProfileSensor_7", "ThDn2"));
    EXPECT_TRUE(file.held.Has("Profile", "WrDevModbus"));
}

// UTF-8 with or without its mark, and Windows-1251, give the same record; the mark no longer
// hides the first section.
TEST(ProfileFile, UnicodeFilesAreReadAsUnicode) {
    const std::string body = "[Profile]\r\nWrSensor=0\r\n[ProfileSensor_0]\r\nManufacturer=";
    const std::string cp1251 = "\xD2\xE0\xF0\xE2\xE8\xEA";
    for (const std::string& text :
         {body + cp1251, body + "Тарвик", "\xEF\xBB\xBF" + body + "Тарвик"}) {
        const ProfileFile file = ParseProfileFile(text + "\r\n");
        EXPECT_TRUE(file.faults.empty()) << Lines(file.faults);
        EXPECT_FALSE(file.record.wrSensor);
        EXPECT_EQ(file.record.sensors[0].manufacturer, "Тарвик");
    }
    const ProfileFile broken = ParseProfileFile("\xEF\xBB\xBF[Device]\r\nSleep=3\r\n; \xD2\r\n");
    ASSERT_EQ(broken.faults.size(), 1U);
    EXPECT_EQ(broken.faults[0].line, 0);
}

// A partial profile holds what it names; an analyte named decides the values of its range the
// file leaves out, as choosing it on the page does.
TEST(ProfileFile, APartialProfileHoldsOnlyWhatItNames) {
    const ProfileFile file =
        ParseProfileFile("[Device]\nSleep=9\n[ProfileSensor_3]\ncasindex=1\nThUp1=12,5\nThUp2=\n");
    EXPECT_TRUE(file.faults.empty()) << Lines(file.faults);
    EXPECT_TRUE(file.held.Has("Device", "Sleep"));
    EXPECT_FALSE(file.held.Has("Device", "Brightness"));
    EXPECT_FALSE(file.held.HasSection("ProfileSensor_0"));
    EXPECT_FALSE(file.held.HasSection("Profile"));
    EXPECT_TRUE(file.held.Has("ProfileSensor_3", "CasIndex"));
    EXPECT_EQ(file.record.sensors[3].rangeIndex, 1);  // CO has more than one range
    EXPECT_EQ(file.record.sensors[3].thUp1, 12.5F);
    EXPECT_EQ(file.record.sensors[3].thUp2, 1e9F);
    EXPECT_EQ(file.record.sensors[3].ch, -1.0F);
}

// Taken over a part as read, only the keys held change it.
TEST(ProfileFile, HeldKeysGoOverAPartAsRead) {
    const ProfileFile file = ParseProfileFile("[ProfileSensor_2]\nThDn1=3\nFast=0\n");
    ASSERT_TRUE(file.faults.empty()) << Lines(file.faults);
    SensorProfile asRead;
    asRead.casIndex = 6;
    asRead.thDn1 = 18;
    asRead.thUp1 = 23;
    asRead.manufacturer = "Acme";
    SensorProfile expected = asRead;
    expected.thDn1 = 3;
    expected.fast = 0;
    TakeHeldKeys(asRead, file.record.sensors[2], file.held, 2);
    EXPECT_EQ(asRead, expected);
}

}  // namespace
