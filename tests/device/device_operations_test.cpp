// ReadDevice and WriteDevice through the engine against the simulated instrument, over
// loopback TCP and over a pseudo-terminal.
#include <gtest/gtest.h>

#include "device/messages.h"
#include "device/raw_bytes.h"
#include "tests/device/sim_instrument.h"

namespace {

class DeviceOperationsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        instrument.Attach(engine, Serial());
        for (uint32_t message : {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_SENSOR_DATA, MSG_DEVICE_DATA,
                                 MSG_WRITE_STATUS}) {
            engine.Register(kWindow, message);
        }
    }
    bool Serial() const { return GetParam(); }

    // Runs a request to its end as the main window would: on MSG_LINK_STATE it calls
    // CheckCompletion.
    void RunToEnd(const std::function<bool()>& request) {
        poster.Take();
        ASSERT_TRUE(request());
        ASSERT_TRUE(poster.WaitFor(MSG_LINK_STATE));
        engine.CheckCompletion();
    }
    DeviceData Data() {
        TCsLock lock(engine.dataLock);
        return engine.deviceData;
    }
    WriteStatus Status(size_t item) {
        TCsLock lock(engine.dataLock);
        return engine.writeStatus[item];
    }
    DeviceWriteSet ReadBack() {
        DeviceWriteSet values;
        values.deviceBlock = Data().deviceBlock;
        return values;
    }

    SimInstrument instrument{[] {
        sim::InstrumentScenario scenario;
        scenario.unit = 7;
        return sim::ExtendedFirmware(scenario);
    }()};
    RecordingPoster poster;
    Engine engine{poster};
    static constexpr WindowHandle kWindow = 1;
};

TEST_P(DeviceOperationsTest, ReadDeviceFillsEveryValueAndReportsItsEnd) {
    RunToEnd([&] { return engine.ReadDevice(); });

    const DeviceData data = Data();
    EXPECT_EQ(engine.linkState, Ready);
    EXPECT_TRUE(data.unitAddressValid);
    EXPECT_EQ(data.unitAddressValue, 7u);
    EXPECT_TRUE(data.versionTextValid);
    EXPECT_EQ(data.versionText, "TM-2.01.05");
    EXPECT_EQ(data.versionNumber, 0x00020105u);
    EXPECT_TRUE(data.clockValid);
    EXPECT_EQ(data.clock, 1709647387u);
    EXPECT_EQ(data.verificationDate, 1704067200u);
    EXPECT_EQ(data.serialNumber, "TM240017");
    ASSERT_TRUE(data.deviceBlockValid);
    EXPECT_EQ(data.deviceBlock, instrument.registers.DeviceBlock());
    ASSERT_TRUE(data.journalDescriptorsValid);
    EXPECT_EQ(data.journalDescriptors, instrument.registers.JournalDescriptors());

    const auto posted = poster.Messages();
    EXPECT_EQ(posted.front(), MSG_ENGINE_STATE);
    EXPECT_EQ(posted.back(), MSG_ENGINE_STATE);
    EXPECT_EQ(std::ranges::count(posted, MSG_DEVICE_DATA), 8);  // one per request
    const auto all = poster.Take();
    EXPECT_EQ(all.front(), (RecordingPoster::Posted{kWindow, MSG_ENGINE_STATE, 1, 9}));
    EXPECT_EQ(all.back(), (RecordingPoster::Posted{kWindow, MSG_ENGINE_STATE, 9, 1}));
    EXPECT_EQ(engine.engineState, kEngineIdle);
}

TEST_P(DeviceOperationsTest, WriteDeviceWritesEnabledItemsBetweenUnlockAndLock) {
    RunToEnd([&] { return engine.ReadDevice(); });
    DeviceWriteSet values = ReadBack();
    values.writeVerificationDate = true;
    values.verificationDate = 1735689600;
    values.writeSerialNumber = true;
    values.serialNumber = "ABCDEFGHIJ";  // only eight characters travel
    values.writeDeviceBlock = true;
    StoreLe32(values.deviceBlock, 4 * kBrightnessWord, 42);
    values.writeChannel[1] = true;
    values.channelBlocks[1] = instrument.registers.ChannelBlock(1);
    values.channelBlocks[1][channel_block::kPolling] = 0;
    values.setClock = true;

    RunToEnd([&] { return engine.WriteDevice(values); });
    EXPECT_EQ(engine.linkState, Ready);
    EXPECT_EQ(instrument.registers.VerificationDate(), 1735689600u);
    EXPECT_EQ(instrument.registers.SerialNumber(), "ABCDEFGH");
    EXPECT_EQ(LoadLe32(instrument.registers.DeviceBlock(), 4 * kBrightnessWord), 42u);
    EXPECT_EQ(instrument.registers.ChannelBlock(1)[channel_block::kPolling], 0);
    EXPECT_FALSE(instrument.registers.Unlocked());
    EXPECT_TRUE(instrument.registers.ClearedMasks().empty());  // nobody asked for a clear

    for (size_t item :
         std::initializer_list<size_t>{kClockItem, kVerificationDateItem, kSerialNumberItem,
                                       kDeviceBlockItem, kFirstChannelItem + 1}) {
        EXPECT_EQ(Status(item), WriteStatus::Written) << item;
    }
    EXPECT_EQ(Status(kUnitAddressItem), WriteStatus::NotAttempted);
    bool someWritten = false;
    EXPECT_TRUE(engine.GetWriteOutcome(someWritten));
    EXPECT_TRUE(someWritten);
    const DeviceData data = Data();
    EXPECT_EQ(data.serialNumber, "ABCDEFGH");
    EXPECT_TRUE(data.serialNumberValid);
    EXPECT_TRUE(data.clockValid);
}

TEST_P(DeviceOperationsTest, JournalClearIsSentOnlyWithTheWriteThatAsksForIt) {
    DeviceWriteSet values;
    values.clearJournals = true;
    RunToEnd([&] { return engine.WriteDevice(values); });
    EXPECT_EQ(instrument.registers.ClearedMasks(),
              (std::vector<uint16_t>{command::kAllJournalsMask}));

    values.clearJournals = false;
    values.writeVerificationDate = true;
    RunToEnd([&] { return engine.WriteDevice(values); });
    EXPECT_EQ(instrument.registers.ClearedMasks().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, DeviceOperationsTest, ::testing::Values(false, true),
                         [](const auto& link) { return link.param ? "Serial" : "Tcp"; });

}  // namespace
