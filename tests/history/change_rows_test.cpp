// The change rows of a write, from what was read before, what was written and the outcome.
#include <gtest/gtest.h>

#include "device/raw_bytes.h"
#include "history/change_rows.h"

namespace {

// The block is counted in 32-bit words but StoreLe32 takes a byte offset, hence the factor of
// four: word 3 starts at byte 12.
void SetWord(RawBlock& block, size_t word, uint32_t value) {
    StoreLe32(block, 4 * word, value);
}

TEST(ChangeRows, ADeviceWriteRecordsItsItemsAndTheBlockWordsThatChanged) {
    DeviceData before;
    before.serialNumber = "TM000001";
    before.serialNumberValid = true;
    before.deviceBlockValid = true;
    SetWord(before.deviceBlock, kStandardPeriodWord, 10);
    SetWord(before.deviceBlock, kSavePeriodWord, 60);
    before.channelValid[1] = true;
    // Index 1 in the arrays is channel 2 in the rows: channels are numbered from 1 once they are
    // recorded.
    StoreLeFloat(before.channelBlocks[1], channel_block::kUpperThreshold1, 20.5f);

    DeviceWriteSet set;
    set.writeSerialNumber = true;
    set.serialNumber = "TM000002";
    set.writeDeviceBlock = true;
    // Starts as a copy of what was read, so that just the word altered next differs. The save
    // period is written again as 60 and therefore gets no row.
    set.deviceBlock = before.deviceBlock;
    SetWord(set.deviceBlock, kStandardPeriodWord, 20);
    set.writeChannel[1] = true;
    set.channelBlocks[1] = before.channelBlocks[1];
    StoreLeFloat(set.channelBlocks[1], channel_block::kUpperThreshold1, 25.25f);
    StoreLe32(set.channelBlocks[1], channel_block::kLowerThreshold1, 0xFFFFFFFF);  // unset
    // Without an earlier reading the old value has to be absent, not the default of the field,
    // which would look like a date once read.
    set.writeVerificationDate = true;  // not read before
    set.verificationDate = 1748736000;

    // The entries left at zero mean not attempted; the verification date below is recorded with
    // that result because nothing is set for it here.
    WriteStatusTable status{};
    status[kSerialNumberItem] = WriteStatus::Written;
    status[kDeviceBlockItem] = WriteStatus::Written;
    status[kFirstChannelItem + 1] = WriteStatus::Failed;

    const std::vector<ChangeRow> rows = DeviceChanges(before, set, status);
    struct Expected {
        std::optional<int32_t> channel;
        const char* item;
        std::optional<std::string> oldValue;
        const char* newValue;
        const char* result;
    };
    // Rows are compared by position, so their order counts too: the date, the serial, the words of
    // the device block, then the channels.
    const Expected expected[] = {
        {std::nullopt, "verification-date", std::nullopt, "01.06.2025", "not-attempted"},
        {std::nullopt, "serial", "TM000001", "TM000002", "written"},
        {std::nullopt, "standard-period", "10", "20", "written"},
        {2, "upper-threshold-1", "20.5", "25.25", "failed"},
        {2, "lower-threshold-1", "0", "not-set", "failed"},
    };
    // Must stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].channel, expected[i].channel) << i;
        EXPECT_EQ(rows[i].item, expected[i].item) << i;
        EXPECT_EQ(rows[i].oldValue, expected[i].oldValue) << i;
        EXPECT_EQ(rows[i].newValue, expected[i].newValue) << i;
        EXPECT_EQ(rows[i].result, expected[i].result) << i;
    }
}

TEST(ChangeRows, ASensorWriteRecordsEachEnabledItemWithItsResult) {
    SensorData before;
    before.CH = {{"50.0"}, 1};
    // Read but not part of the write set, so it must not appear among the rows.
    before.IS = {{"23010101"}, 1};
    SensorWriteSet set;
    set.CH = {55.5f, 1};
    set.IM = {"Tarvik", 1};  // the passport's manufacturer was not read
    WriteStatusTable status{};
    // The status table is indexed by the item's place in the sensor's list, so these numbers have
    // to match the items enabled above.
    status[5] = WriteStatus::Failed;   // CH
    status[8] = WriteStatus::Written;  // IM
    // Index 2 is recorded as channel 3.
    const std::vector<ChangeRow> rows = SensorChanges(2, before, set, status);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].item, "CH");
    EXPECT_EQ(rows[0].channel, 3);
    EXPECT_EQ(rows[0].oldValue, "50.0");
    EXPECT_EQ(rows[0].newValue, "55.5");
    EXPECT_EQ(rows[0].result, "failed");
    EXPECT_EQ(rows[1].item, "IM");
    EXPECT_EQ(rows[1].oldValue, std::nullopt);
    EXPECT_EQ(rows[1].result, "written");
}

TEST(ChangeRows, CalibrationPointsAreNamedByTheirWriteKind) {
    EXPECT_EQ(CalibrationPointOf(3), "C1");
    EXPECT_EQ(CalibrationPointOf(4), "C2");
    EXPECT_EQ(CalibrationPointOf(31), "S1");
    // A write kind that is no calibration point has no name, and the caller gets an empty optional
    // instead of a text.
    EXPECT_EQ(CalibrationPointOf(5), std::nullopt);
}

}  // namespace
