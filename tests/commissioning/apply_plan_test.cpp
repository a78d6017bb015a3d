#include "commissioning/apply_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "commissioning/instrument_profile.h"
#include "device/raw_bytes.h"
#include "text/number_text.h"

namespace {

using namespace commissioning;

constexpr int kMethane = 7;
constexpr int kOptical = 1;

std::vector<std::string> Keys(const std::vector<ApplyItem>& items) {
    std::vector<std::string> keys;
    for (const ApplyItem& item : items) {
        keys.push_back(item.key);
    }
    return keys;
}

// What a sensor answers for a passport it was written, as the sensor keeps the texts.
SensorData Answered(const SensorWriteSet& set) {
    SensorData data;
    data.CA = {{set.CA.value}, 1};
    data.UT = {{set.UT.value}, 1};
    data.CH = {{FormatFixed(set.CH.value, 1)}, 1};
    data.CL = {{FormatFixed(set.CL.value, 1)}, 1};
    data.IM = {{set.IM.value}, 1};
    data.KS = {{"OptoMIP"}, 1};
    return data;
}

// A channel's configuration taken from the instrument gives a profile that finds nothing to
// write on that same instrument: save-profile and apply-profile read alike.
TEST(ApplyPlan, AProfileTakenFromAChannelMatchesIt) {
    ProfileRecord wanted;
    SensorProfile& sensor = wanted.sensors[2];
    sensor.casIndex = kMethane;
    sensor.rangeIndex = 4;  // 0..100 %НКПР
    sensor.ch = 57;
    sensor.manufacturer = "Acme";
    sensor.enabled = 0;
    sensor.fast = 0;
    sensor.printCode = 0;
    sensor.thUp1 = 15;
    sensor.thDn2 = 0;  // none
    RawBlock held{};
    held = ProfileChannelBlock(wanted, 2, held, kOptical);
    const SensorData answered = Answered(ProfilePassport(sensor));
    DeviceData device;
    device.channelBlocks[2] = held;
    device.channelValid[2] = true;

    ProfileRecord taken;
    taken.sensors[2] = SensorProfileOf(answered, held);
    const std::vector<ApplyItem> items =
        SensorApplyItems(taken, 2, {answered, true, device, true}, {});
    ASSERT_FALSE(items.empty());
    for (const ApplyItem& item : items) {
        EXPECT_EQ(item.before, item.wanted) << item.key;
        EXPECT_FALSE(item.write) << item.key;
    }
    // A profile of the defaults differs in the values changed above.
    const std::vector<ApplyItem> defaults =
        SensorApplyItems(ProfileRecord{}, 2, {answered, true, device, true}, {});
    std::vector<std::string> differing;
    for (const ApplyItem& item : defaults) {
        if (item.write) {
            differing.push_back(item.key);
        }
    }
    EXPECT_TRUE(std::ranges::find(differing, "manufacturer") != differing.end());
    EXPECT_TRUE(std::ranges::find(differing, "polling") != differing.end());
    EXPECT_TRUE(std::ranges::find(differing, "upper-threshold-1") != differing.end());
}

TEST(ApplyPlan, TheInstrumentsItemsFollowTheGroupsAndLeaveItsIdentity) {
    ProfileRecord profile;
    profile.wrDevCommons = false;
    profile.wrDevSound = false;
    profile.device.mePeriod = 20;
    profile.device.modbusAddr = 9;
    DeviceData read;
    read.deviceBlockValid = true;
    read.serialNumberValid = true;
    read.serialNumber = "TM000001";
    StoreLe32(read.deviceBlock, 4 * kStandardPeriodWord, 10);
    StoreLe32(read.deviceBlock, 4 * kUnitAddressWord, 3);
    const std::vector<ApplyItem> items = DeviceApplyItems(profile, read, {});
    EXPECT_EQ(Keys(items),
              (std::vector<std::string>{"measurement-type", "autocalibration", "standard-period",
                                        "economy-period", "save-period", "averaging", "sleep",
                                        "brightness", "low-charge-brightness", "baud-rate"}));
    const DeviceWriteSet set = DeviceApplyWrite(profile, read, items);
    EXPECT_TRUE(set.writeDeviceBlock);
    EXPECT_FALSE(set.writeSerialNumber);
    EXPECT_EQ(DeviceBlockWord(set.deviceBlock, kStandardPeriodWord), 20U);
    EXPECT_EQ(DeviceBlockWord(set.deviceBlock, kUnitAddressWord), 3U);

    ApplyChoice numbered;
    numbered.serial = "00000042";
    const std::vector<ApplyItem> withSerial = DeviceApplyItems(profile, read, numbered);
    EXPECT_EQ(withSerial.front().key, "serial");
    EXPECT_EQ(withSerial.front().before, "TM000001");
    const DeviceWriteSet serialSet = DeviceApplyWrite(profile, read, withSerial);
    EXPECT_TRUE(serialSet.writeSerialNumber);
    EXPECT_EQ(serialSet.serialNumber, "00000042");

    // Nothing differs: nothing is written, unless every item is asked for.
    ProfileRecord same = profile;
    same.device = DeviceProfileOf(read.deviceBlock, same.device);
    EXPECT_FALSE(DeviceApplyWrite(same, read, DeviceApplyItems(same, read, {})).writeDeviceBlock);
    ApplyChoice all;
    all.allItems = true;
    EXPECT_TRUE(DeviceApplyWrite(same, read, DeviceApplyItems(same, read, all)).writeDeviceBlock);
}

TEST(ApplyPlan, EachItemEndsWithTheStatusOfItsWriteAndReadBack) {
    struct Case {
        bool write;
        WriteStatus status;
        const char* after;
        bool dryRun;
        const char* expected;
    };
    const Case cases[] = {
        {false, WriteStatus::NotAttempted, "5", false, "same"},
        {false, WriteStatus::NotAttempted, "4", false, "differs"},
        {true, WriteStatus::Written, "5", false, "written"},
        {true, WriteStatus::Written, "4", false, "differs"},
        {true, WriteStatus::Written, "", false, "differs"},
        {true, WriteStatus::Failed, "4", false, "refused"},
        {true, WriteStatus::NotAttempted, "4", false, "not-written"},
        {true, WriteStatus::NotAttempted, "4", true, "would-write"},
        {false, WriteStatus::NotAttempted, "5", true, "same"},
    };
    for (const Case& c : cases) {
        ApplyItem item;
        item.before = c.write ? "4" : "5";
        item.wanted = "5";
        item.write = c.write;
        item.after = c.after;
        Conclude(item, c.status, c.dryRun);
        EXPECT_EQ(item.status, c.expected) << c.write << " " << int(c.status) << " " << c.after;
    }
}

TEST(ApplyPlan, ProfileProblemsNameTheirItems) {
    ProfileRecord profile;
    profile.sensors[1].casIndex = 5;  // helium: %об. only
    profile.sensors[1].utCode = 3;
    profile.sensors[1].printCode = 4;
    profile.sensors[3].manufacturer = "A,B";
    const ProfileReplacements replaced = {{"Device", "Sleep", "11", "5"}};
    EXPECT_EQ(
        ProfileProblems(profile, replaced, {0, 1, 2, 3}),
        (std::vector<std::string>{"Device/Sleep", "ProfileSensor_1/UtCode",
                                  "ProfileSensor_1/PrintCode", "ProfileSensor_3/Manufacturer"}));
    EXPECT_EQ(ProfileProblems(profile, {}, {0, 2}), std::vector<std::string>{});
}

}  // namespace
