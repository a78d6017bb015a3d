/*
 * Checks how a profile is compared with what an instrument holds and turned into writes.
 * SensorApplyItems and DeviceApplyItems list the items with their values before and wanted, and
 * SensorApplyWrite and DeviceApplyWrite build write sets from those lists over the data as read.
 * Conclude then gives an item its final status from the write's outcome and the value read back.
 * The instrument is played by blocks and answers built in the tests, so no device is needed.
 */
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

// What a sensor answers for a passport it was written, as the sensor keeps the texts.
SensorData Answered(const SensorWriteSet& set) {
    SensorData data;
    data.CA = {{set.CA.value}, 1};
    data.UT = {{set.UT.value}, 1};
    // The concentrations go out as numbers and come back as text with one decimal, 57 as "57.0",
    // so the comparison has to cope with the sensor's own form.
    data.CH = {{FormatFixed(set.CH.value, 1)}, 1};
    data.CL = {{FormatFixed(set.CL.value, 1)}, 1};
    data.IM = {{set.IM.value}, 1};
    // This text is fixed and does not come from the write set.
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
    // The block is passed in as the base and comes back with the profile's values laid over it.
    // Here the base is all zeros.
    RawBlock held{};
    held = ProfileChannelBlock(wanted, 2, held, kOptical);
    const SensorData answered = Answered(ProfilePassport(sensor));
    DeviceData device;
    device.channelBlocks[2] = held;
    device.channelValid[2] = true;

    // The round trip closes here: passport answers and channel block are turned back into a
    // profile, which is compared with the same answers and block.
    ProfileRecord taken;
    taken.sensors[2] = SensorProfileOf(answered, held);
    const std::vector<ApplyItem> items =
        SensorApplyItems(taken, 2, {answered, true, device, true}, {});
    // An empty list would pass the loop below without comparing anything.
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
    // The keys are looked up one by one, so the test allows other items to differ from the
    // defaults as well.
    EXPECT_TRUE(std::ranges::find(differing, "manufacturer") != differing.end());
    EXPECT_TRUE(std::ranges::find(differing, "polling") != differing.end());
    EXPECT_TRUE(std::ranges::find(differing, "upper-threshold-1") != differing.end());
}

TEST(ApplyPlan, TheInstrumentsItemsFollowTheGroupsAndLeaveItsIdentity) {
    ProfileRecord profile;
    // With these two groups switched off, their items must be missing from the held list below.
    profile.wrDevCommons = false;
    profile.wrDevSound = false;
    profile.device.mePeriod = 20;
    profile.device.modbusAddr = 9;
    DeviceData read;
    read.deviceBlockValid = true;
    read.serialNumberValid = true;
    read.serialNumber = "TM000001";
    // The word constants count 32-bit words and StoreLe32 takes a byte offset, hence the factor 4.
    // The instrument starts with period 10 and address 3, against 20 and 9 in the profile.
    StoreLe32(read.deviceBlock, 4 * kStandardPeriodWord, 10);
    StoreLe32(read.deviceBlock, 4 * kUnitAddressWord, 3);
    const std::vector<ApplyItem> items = DeviceApplyItems(profile, read, {});
    std::vector<std::string> held;
    for (const ApplyItem& item : items) {
        if (item.held) {
            held.push_back(item.key);
        }
    }
    // Comparing whole vectors fixes the order of the items too. The unit address and serial number
    // are not among them, as the default choice asks for neither.
    EXPECT_EQ(held,
              (std::vector<std::string>{"measurement-type", "autocalibration", "standard-period",
                                        "economy-period", "save-period", "averaging", "sleep",
                                        "brightness", "low-charge-brightness"}));
    const DeviceWriteSet set = DeviceApplyWrite(profile, read, items);
    EXPECT_TRUE(set.writeDeviceBlock);
    EXPECT_FALSE(set.writeSerialNumber);
    EXPECT_EQ(DeviceBlockWord(set.deviceBlock, kStandardPeriodWord), 20U);
    // The block is written whole, so the address left out of the plan must go back as read, 3 and
    // not the profile's 9.
    EXPECT_EQ(DeviceBlockWord(set.deviceBlock, kUnitAddressWord), 3U);
    // Asking for the link settings lets the address through, and the block then also carries the
    // rate 9600, which the test never sets.
    ApplyChoice withLink;
    withLink.withLink = true;
    const DeviceWriteSet linkSet =
        DeviceApplyWrite(profile, read, DeviceApplyItems(profile, read, withLink));
    EXPECT_EQ(DeviceBlockWord(linkSet.deviceBlock, kUnitAddressWord), 9U);
    EXPECT_EQ(DeviceBlockWord(linkSet.deviceBlock, kBaudRateWord), 9600U);

    ApplyChoice numbered;
    // The number comes from the choice, not from the profile, and its item leads the list with the
    // number read as its value before.
    numbered.serial = "00000042";
    const std::vector<ApplyItem> withSerial = DeviceApplyItems(profile, read, numbered);
    EXPECT_EQ(withSerial.front().key, "serial");
    EXPECT_EQ(withSerial.front().before, "TM000001");
    const DeviceWriteSet serialSet = DeviceApplyWrite(profile, read, withSerial);
    EXPECT_TRUE(serialSet.writeSerialNumber);
    EXPECT_EQ(serialSet.serialNumber, "00000042");

    // Nothing differs: nothing is written, unless every item is asked for.
    ProfileRecord same = profile;
    // Takes the device values from the block as read, so wanted and present values agree by
    // construction.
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
        // Defaults to true so that only the last row, an item the profile doesn't hold, has to
        // state it.
        bool held = true;
    };
    // The wanted value is "5" throughout. The value read back decides between outcomes of one
    // write status: after a failed write, "4" means refused, while "5" means the value arrived and
    // only the answer was lost. An empty text stands for a value that could not be read back.
    const Case cases[] = {
        {false, WriteStatus::NotAttempted, "5", false, "same"},
        {false, WriteStatus::NotAttempted, "4", false, "differs"},
        {false, WriteStatus::NotAttempted, "", false, "not-read"},
        {true, WriteStatus::Written, "5", false, "written"},
        {true, WriteStatus::Written, "4", false, "differs"},
        {true, WriteStatus::Written, "", false, "not-read"},
        {true, WriteStatus::Failed, "4", false, "refused"},
        {true, WriteStatus::Failed, "5", false, "answer-lost"},
        {true, WriteStatus::NotAttempted, "4", false, "not-written"},
        {true, WriteStatus::NotAttempted, "4", true, "would-write"},
        {false, WriteStatus::NotAttempted, "5", true, "same"},
        {false, WriteStatus::NotAttempted, "4", false, "not-in-profile", false},
    };
    for (const Case& c : cases) {
        ApplyItem item{};
        // An item to be written starts at '4' and any other at the wanted '5', so the write flag
        // agrees with the two values, as it would in a real plan.
        item.before.assign(1, c.write ? '4' : '5');
        item.wanted.assign(1, '5');
        item.write = c.write;
        item.held = c.held;
        item.after = c.after;
        Conclude(item, c.status, c.dryRun);
        EXPECT_EQ(item.status, c.expected) << c.write << " " << int(c.status) << " " << c.after;
    }
}

// A sensor part holding one threshold writes that threshold only, over the channel as read:
// every other byte of the block goes back as it was.
TEST(ApplyPlan, APartialSensorPartChangesOnlyWhatItHolds) {
    ProfileRecord asRead;
    SensorProfile& sensor = asRead.sensors[4];
    sensor.casIndex = kMethane;
    sensor.rangeIndex = 4;
    sensor.enabled = 0;
    sensor.thUp1 = 15;
    DeviceData device;
    // The channel as read is itself built from a profile, so its bytes are known and can be
    // compared whole at the end.
    device.channelBlocks[4] = ProfileChannelBlock(asRead, 4, RawBlock{}, kOptical);
    device.channelValid[4] = true;
    const SensorData answered = Answered(ProfilePassport(sensor));
    const SensorReadValues read{answered, true, device, true};

    const ProfileFile file = ParseProfileFile("[ProfileSensor_4]\nThUp1=30\n");
    ASSERT_TRUE(file.faults.empty());
    ApplyChoice choice;
    // The parser's record has values for keys the file never names, and held tells the two apart.
    // Without it those values would count as wanted too.
    choice.held = file.held;
    const std::vector<ApplyItem> items = SensorApplyItems(file.record, 4, read, choice);
    std::vector<std::string> written;
    for (const ApplyItem& item : items) {
        EXPECT_EQ(item.held, item.key == "upper-threshold-1") << item.key;
        if (item.write) {
            written.push_back(item.key);
        }
    }
    EXPECT_EQ(written, std::vector<std::string>{"upper-threshold-1"});
    const SensorWriteSets sets = SensorApplyWrite(file.record, 4, read, items, file.held);
    // The passport and the channel block are separate writes. A threshold lives in the block, so
    // nothing may be sent for the passport.
    EXPECT_FALSE(AnySensorItemEnabled(sets.sensor));
    ASSERT_TRUE(sets.device.writeChannel[4]);
    // Built from the block as read with one float replaced, so a change to any other byte makes
    // the comparison fail.
    RawBlock expected = device.channelBlocks[4];
    StoreLeFloat(expected, channel_block::kUpperThreshold1, 30);
    EXPECT_EQ(sets.device.channelBlocks[4], expected);

    // A threshold beyond the channel's range is a fault only the channel as read can show.
    const ProfileFile beyond = ParseProfileFile("[ProfileSensor_4]\nThUp1=130\n");
    ASSERT_TRUE(beyond.faults.empty());
    const std::vector<ProfileFault> faults = AppliedFaults(beyond.record, 4, read, beyond.held);
    ASSERT_EQ(faults.size(), 1U);
    EXPECT_EQ(faults[0].key, "ThUp1");
    // The fault is found after parsing but still points at the line of the file that holds the
    // key.
    EXPECT_EQ(faults[0].line, 2);
}

}  // namespace
