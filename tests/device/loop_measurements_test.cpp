/*
 * Builds poll points from a made-up three-channel device snapshot and checks which slots get a
 * value, with two of the tests altering the snapshot first.
 */
#include "device/loop_measurements.h"

#include <gtest/gtest.h>

#include "device/raw_bytes.h"

namespace {

// Three channels configured: 0 usable, 1 switched off, 2 without a value.
DeviceData ThreeChannels() {
    DeviceData data;
    StoreLe32(data.deviceBlock, 0, 3);
    data.deviceBlockValid = data.statusValid = data.valuesValid = true;
    // The fourth value, 4.5, lies past the channel count of 3, so a slot filled without regard to
    // the count would show.
    data.channelValues = {1.5f, 2.5f, std::bit_cast<float>(kAbsentBits), 4.5f};
    data.channelStatus[1] = channel_status::kOff;
    data.channelStatus[0] = channel_status::kThresholdExceeded;  // still a value
    return data;
}

TEST(PollPointTest, OnlyUsableChannelsBelowTheCountGetAValue) {
    const auto point = BuildPollPoint(ThreeChannels());
    EXPECT_EQ(point.valid[kFirstChannelSlot], 1);
    EXPECT_EQ(point.values[kFirstChannelSlot], 1.5f);
    EXPECT_EQ(point.valid[kFirstChannelSlot + 1], 0);
    EXPECT_EQ(point.valid[kFirstChannelSlot + 2], 0);
    EXPECT_EQ(point.valid[kFirstChannelSlot + 3], 0);  // beyond the channel count
    EXPECT_EQ(std::count(point.valid.begin(), point.valid.end(), 1), 1);
}

TEST(PollPointTest, NothingCountsWithoutEveryBlockRead) {
    bool DeviceData::*flags[] = {&DeviceData::deviceBlockValid, &DeviceData::statusValid,
                                 &DeviceData::valuesValid};
    for (bool DeviceData::*flag : flags) {
        // Fresh data on each pass keeps the other two flags true, so a single missing block must
        // be enough to drop channel 0.
        DeviceData data = ThreeChannels();
        data.*flag = false;
        EXPECT_FALSE(HasAnyValue(BuildPollPoint(data)));
    }
}

TEST(PollPointTest, ChannelCountAboveEightUsesEightChannels) {
    DeviceData data = ThreeChannels();
    StoreLe32(data.deviceBlock, 0, 200);
    // With the switched-off status left in place, channel 1 would drop out and the count would be
    // 7, not 8.
    data.channelStatus = {};
    data.channelValues.fill(1.f);
    const auto point = BuildPollPoint(data);
    EXPECT_EQ(std::count(point.valid.begin(), point.valid.end(), 1), 8);
    EXPECT_EQ(point.valid[kFirstChannelSlot + 8], 0);
}

}  // namespace
