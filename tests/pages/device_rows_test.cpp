/*
 * Checks the rules that turn a device profile into row texts, list choices, checked typed numbers
 * and the set of items to write to an instrument. The first tests call the row functions directly
 * with a row number and a value or a typed text. The fixture below them pairs a profile with a
 * device block filled with recognisable words, so that a built write set shows which words came
 * from the profile and which stayed as read. No instrument takes part: everything is compared in
 * memory.
 */
#include "pages/parameters/device_rows.h"
#include "pages/parameters/parameter_values.h"

#include <gtest/gtest.h>

#include "device/raw_bytes.h"
#include "domain/date_time.h"

namespace {

using namespace device_rows;
using namespace parameter_values;

TEST(DeviceRowsTest, ValueTextsFollowTheRowRules) {
    struct Case {
        int row;
        int64_t value;
        const char* text;
    };
    // Row 3 counts whole months of 30 days and drops the rest: 45 / 30 gives 1 month, while 29 is
    // still shown in days. In row 18 zero has a word of its own and other values appear as plain
    // numbers.
    const Case cases[] = {
        {3, 45, "1 мес."},     {3, 29, "29 дн."},    {3, 360, "12 мес."}, {3, 30, "1 мес."},
        {6, 0, "управляемые"}, {6, 3, "постоянные"}, {7, 0, "отключена"}, {7, 2, "включена"},
        {13, 1, "включено"},   {15, 0, "отключено"}, {18, 0, "никогда"},  {18, 7, "7"},
        {23, 19200, "19200"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueText(c.row, c.value), c.text) << c.row << " " << c.value;
    }
    EXPECT_EQ(ChoiceValues(3).size(), 41U);
    EXPECT_EQ(ChoiceTexts(18).size(), 11U);
}

TEST(DeviceRowsTest, ChosenEntriesSetTheProfileValue) {
    // Entries are list positions, not values: position 40 is the last of row 3's 41 entries and
    // stands for 360 days. Rows 13 and 14 share the sound field, so setting bit 1 gives 2 and must
    // leave row 13 at 0.
    DeviceProfile device;
    device.sound = 0;
    ChooseEntry(device, 14, 1);  // threshold alarm on: bit 1
    ChooseEntry(device, 8, 6);   // 30 s
    ChooseEntry(device, 3, 40);  // 360 days
    ChooseEntry(device, 18, 0);  // never
    ChooseEntry(device, 23, 9);  // no such entry: unchanged
    EXPECT_EQ(device.sound, 2);
    EXPECT_EQ(device.mePeriod, 30);
    EXPECT_EQ(device.maintenPeriod, 360);
    EXPECT_EQ(device.sleep, 0);
    EXPECT_EQ(device.modbusRate, DeviceProfile{}.modbusRate);
    EXPECT_EQ(ProfileValue(device, 14), 1);
    EXPECT_EQ(ProfileValue(device, 13), 0);
}

// A typed identifier or serial number outside its quantity is refused, never replaced.
TEST(DeviceRowsTest, TypedNumbersOutsideTheirQuantityAreRefused) {
    struct Case {
        int row;
        const char* typed;
        const char* taken;  // null: refused
    };
    const Case cases[] = {
        {22, "300", nullptr},      {22, "0", nullptr}, {22, "", nullptr},
        {22, "17", "17"},          {1, "-1", nullptr}, {1, "00001234", "00001234"},
        {1, "123456789", nullptr},
    };
    for (const Case& c : cases) {
        const auto quantity = RowQuantity(c.row);
        ASSERT_TRUE(quantity.has_value()) << c.row;
        const QuantityCheck check = CheckQuantityText(*quantity, c.typed);
        // A refusal is told by two things together: an empty text and a filled reason. An accepted
        // number comes back as typed, leading zeros included.
        EXPECT_EQ(check.text, c.taken ? c.taken : "") << c.typed;
        EXPECT_EQ(check.refusal.empty(), c.taken != nullptr) << c.typed;
    }
    EXPECT_EQ(CheckQuantityText(*RowQuantity(22), "300").refusal, "Допустимо от 1 до 247");
    EXPECT_FALSE(RowQuantity(3).has_value());  // chosen from a list
}

class WriteSetTest : public testing::Test {
protected:
    WriteSetTest() {
        read.deviceBlockValid = true;
        // Each word holds 1000 plus its own index, so word 5, at byte 20, reads 1005. A word that
        // was overwritten or moved shows at once.
        for (size_t word = 0; word < kDeviceWordCount; ++word) {
            StoreLe32(read.deviceBlock, 4 * word, 1000 + static_cast<uint32_t>(word));
        }
        // All groups start switched off; a test turns on just the one it is about.
        profile.wrDevCommons = false;
        profile.wrDevChannels = false;
        profile.wrDevSound = false;
        profile.wrDevScreen = false;
        profile.wrDevModbus = false;
    }

    std::optional<DeviceWriteSet> Build(const char* verification = "05.03.2024") {
        return BuildWriteSet({profile, 42, verification, "01.02.2025"}, read);
    }

    ProfileRecord profile;
    DeviceData read;
};

TEST_F(WriteSetTest, CheckedGroupsOverwriteTheBlockAsRead) {
    profile.wrDevScreen = true;
    profile.device.brightness = 3;
    // The flag of this value's group is off, so the change in the profile must not reach the
    // block.
    profile.device.meMode = 1;  // group B stays as read
    const auto set = Build();
    ASSERT_TRUE(set.has_value());
    EXPECT_TRUE(set->writeDeviceBlock);
    EXPECT_FALSE(set->writeSerialNumber);
    EXPECT_FALSE(set->writeVerificationDate);
    EXPECT_EQ(DeviceBlockWord(set->deviceBlock, kBrightnessWord), 3U);
    // Sleep was not set by the test, yet its word changes too: one flag writes all values of its
    // group, the profile's defaults among them.
    EXPECT_EQ(DeviceBlockWord(set->deviceBlock, kSleepDelayWord),
              static_cast<uint32_t>(profile.device.sleep));
    EXPECT_EQ(DeviceBlockWord(set->deviceBlock, kMeasurementTypeWord),
              1000U + kMeasurementTypeWord);
    EXPECT_EQ(DeviceBlockWord(set->deviceBlock, kChannelCountWord), 1000U);
}

TEST_F(WriteSetTest, GroupAWritesSerialDatesAndMaintenance) {
    profile.wrDevCommons = true;
    profile.device.maintenPeriod = 90;
    const auto set = Build();
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->serialNumber, "00000042");
    EXPECT_TRUE(set->writeSerialNumber);
    // The year is passed as counted from 1970: 54 is 2024 and, for the maintenance date below, 55
    // is 2025.
    EXPECT_EQ(set->verificationDate, DateToSeconds(0, 0, 0, 5, 3, 54));
    EXPECT_EQ(DeviceBlockWord(set->deviceBlock, kMaintenancePeriodWord), 90U);
    EXPECT_EQ(DeviceBlockWord(set->deviceBlock, kMaintenanceDateWord),
              DateToSeconds(0, 0, 0, 1, 2, 55));
    // February has no 31st day, and one bad date refuses the whole set rather than just leaving
    // the date out.
    EXPECT_FALSE(Build("31.02.2024").has_value());
    // Never written cut to eight characters.
    EXPECT_FALSE(BuildWriteSet({profile, 100000000, "05.03.2024", "01.02.2025"}, read));
    EXPECT_TRUE(BuildWriteSet({profile, 99999999, "05.03.2024", "01.02.2025"}, read));
}

TEST_F(WriteSetTest, NothingWithoutAGroupOrABlockRead) {
    // With no group chosen there is still a set, but an empty one; a missing value is kept for
    // refused input.
    EXPECT_FALSE(Build()->writeDeviceBlock);
    profile.wrDevModbus = true;
    read.deviceBlockValid = false;
    EXPECT_FALSE(AnyDeviceItemEnabled(*Build()));
}

}  // namespace
