// ReadDevice and WriteDevice through the engine against the simulated instrument, over
// loopback TCP and over a pseudo-terminal.
#include <gtest/gtest.h>

#include "device/raw_bytes.h"
#include "modbus/register_map.h"
#include "resources/window_messages.h"
#include "tests/device/engine_fixture.h"
#include "tests/device/sim_instrument.h"

namespace {

class DeviceOperationsTest : public EngineFixture {
protected:
    void SetUp() override {
        instrument.Attach(engine, Serial());
        for (uint32_t message : {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_SENSOR_DATA, MSG_DEVICE_DATA,
                                 MSG_WRITE_STATUS}) {
            engine.Register(kWindow, message);
        }
    }
    virtual bool Serial() const { return GetParam(); }

    DeviceWriteSet ReadBack() {
        DeviceWriteSet values;
        values.deviceBlock = DeviceSnapshot().deviceBlock;
        return values;
    }

    SimInstrument instrument{[] {
        sim::InstrumentScenario scenario;
        scenario.unit = 7;
        return sim::ExtendedFirmware(scenario);
    }()};
};

TEST_P(DeviceOperationsTest, ReadDeviceFillsEveryValueAndReportsItsEnd) {
    RunToEnd([&] { return engine.ReadDevice(); });

    const DeviceData data = DeviceSnapshot();
    EXPECT_EQ(engine.LinkStateNow(), Ready);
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

    // The start is posted once the worker runs, so the worker's first posts may come
    // before it; the end comes after everything.
    EXPECT_EQ(std::ranges::count(poster.Messages(), MSG_DEVICE_DATA), 8);  // one per request
    const auto all = poster.Take();
    using Posted = RecordingPoster::Posted;
    const auto start = std::ranges::find(
        all, EngineStatePosted(kWindow, EngineState::Idle, EngineState::ReadDevice));
    const auto end = std::ranges::find(all, MSG_LINK_STATE, &Posted::message);
    EXPECT_LT(start, end);
    EXPECT_EQ(end + 1, all.end() - 1);
    EXPECT_EQ(all.back(), (EngineStatePosted(kWindow, EngineState::ReadDevice, EngineState::Idle)));
    EXPECT_EQ(engine.engineState, EngineState::Idle);
}

// The journal descriptors are read in the format the firmware version selects: a version read
// that fails once is repeated within the link's attempts, and without a version the
// descriptors stay not read instead of being read in a guessed format.
TEST_P(DeviceOperationsTest, JournalDescriptorsAreReadOnlyUnderAKnownVersion) {
    struct Case {
        const char* name;
        int silentTimes;
        bool versionRead;
    };
    for (const Case c : {Case{"version unanswered once", 1, true},
                         Case{"version never answered", sim::kUntilCleared, false}}) {
        SCOPED_TRACE(c.name);
        sim::Fault silent = sim::Fault::Of(sim::FaultKind::NoAnswer, c.silentTimes);
        silent.firstRegister = reg::kVersionNumber;
        instrument.server.Faults().Inject(silent);
        RunToEnd([&] { return engine.ReadDevice(); });
        instrument.server.Faults().Clear();

        const DeviceData data = DeviceSnapshot();
        EXPECT_EQ(engine.LinkStateNow(), Ready);
        EXPECT_EQ(data.versionNumberValid, c.versionRead);
        EXPECT_EQ(data.journalDescriptorsValid, c.versionRead);
        EXPECT_EQ(data.journalDescriptors, c.versionRead ? instrument.registers.JournalDescriptors()
                                                         : decltype(data.journalDescriptors){});
        EXPECT_TRUE(data.deviceBlockValid);  // the rest of the read goes on
    }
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
    EXPECT_EQ(engine.LinkStateNow(), Ready);
    EXPECT_EQ(instrument.registers.VerificationDate(), 1735689600u);
    EXPECT_EQ(instrument.registers.SerialNumber(), "ABCDEFGH");
    EXPECT_EQ(LoadLe32(instrument.registers.DeviceBlock(), 4 * kBrightnessWord), 42u);
    EXPECT_EQ(instrument.registers.ChannelBlock(1)[channel_block::kPolling], 0);
    EXPECT_FALSE(instrument.registers.Unlocked());
    EXPECT_TRUE(instrument.registers.ClearedMasks().empty());  // nobody asked for a clear

    for (size_t item :
         std::initializer_list<size_t>{kClockItem, kVerificationDateItem, kSerialNumberItem,
                                       kDeviceBlockItem, kFirstChannelItem + 1}) {
        EXPECT_EQ(Statuses()[item], WriteStatus::Written) << item;
    }
    EXPECT_EQ(Statuses()[kUnitAddressItem], WriteStatus::NotAttempted);
    EXPECT_EQ(Statuses()[kJournalClearItem], WriteStatus::NotAttempted);
    EXPECT_EQ(Statuses()[kLockItem], WriteStatus::Written);
    bool someWritten = false;
    EXPECT_TRUE(engine.GetWriteOutcome(someWritten));
    EXPECT_TRUE(someWritten);
    const DeviceData data = DeviceSnapshot();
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
    EXPECT_EQ(Statuses()[kJournalClearItem], WriteStatus::Written);
    bool someWritten = false;
    EXPECT_TRUE(engine.GetWriteOutcome(someWritten));  // a clear alone is a whole write

    values.clearJournals = false;
    values.writeVerificationDate = true;
    RunToEnd([&] { return engine.WriteDevice(values); });
    EXPECT_EQ(instrument.registers.ClearedMasks().size(), 1u);
}

// A clear the instrument refuses and a lock it does not confirm fail the write; the values
// written stay written, and a lock not confirmed leaves the instrument open.
TEST_P(DeviceOperationsTest, RefusedClearAndUnconfirmedLockFailTheWrite) {
    const struct {
        uint16_t refused;  // the register whose next write the instrument refuses
        int after;         // writes to it that pass first
        WriteStatus clear;
        WriteStatus lock;
    } cases[] = {
        {reg::kCommand, 0, WriteStatus::Failed, WriteStatus::Written},
        {reg::kWriteLock, 1, WriteStatus::Written, WriteStatus::Failed},  // the unlock passes
    };
    for (const auto& c : cases) {
        sim::Fault refusal = sim::Fault::Of(sim::FaultKind::Exception, 1, 4);
        refusal.firstRegister = c.refused;
        refusal.after = c.after;
        instrument.server.Faults().Inject(refusal);
        DeviceWriteSet values;
        values.writeVerificationDate = true;
        values.verificationDate = 1735689600;
        values.clearJournals = true;
        RunToEnd([&] { return engine.WriteDevice(values); });
        EXPECT_EQ(engine.LinkStateNow(), Ready);
        EXPECT_EQ(instrument.registers.VerificationDate(), 1735689600u);
        EXPECT_EQ(Statuses()[kVerificationDateItem], WriteStatus::Written);
        EXPECT_EQ(Statuses()[kJournalClearItem], c.clear) << c.refused;
        EXPECT_EQ(Statuses()[kLockItem], c.lock) << c.refused;
        EXPECT_EQ(instrument.registers.Unlocked(), c.lock == WriteStatus::Failed) << c.refused;
        bool someWritten = false;
        EXPECT_FALSE(engine.GetWriteOutcome(someWritten)) << c.refused;
        EXPECT_TRUE(someWritten);
    }
}

TEST_P(DeviceOperationsTest, NotificationOrderOfAnItemDependsOnItsOutcome) {
    DeviceWriteSet values;
    values.writeVerificationDate = true;  // written
    values.writeChannel[6] = true;        // the instrument has no seventh channel
    RunToEnd([&] { return engine.WriteDevice(values); });
    std::vector<uint32_t> posted = poster.Messages();
    std::erase(posted, MSG_ENGINE_STATE);
    // The unit address read, then the date (data before status), then the failed channel
    // (status before data), then the lock's status, then the end.
    EXPECT_EQ(posted, (std::vector<uint32_t>{MSG_DEVICE_DATA, MSG_DEVICE_DATA, MSG_WRITE_STATUS,
                                             MSG_WRITE_STATUS, MSG_DEVICE_DATA, MSG_WRITE_STATUS,
                                             MSG_LINK_STATE}));
    EXPECT_EQ(Statuses()[kVerificationDateItem], WriteStatus::Written);
    EXPECT_EQ(Statuses()[kFirstChannelItem + 6], WriteStatus::Failed);
    bool someWritten = false;
    EXPECT_FALSE(engine.GetWriteOutcome(someWritten));
    EXPECT_TRUE(someWritten);
}

// A write wound down after its first item leaves the later ones unwritten, sends no clear,
// and still closes the lock; the next write is not wound down.
TEST_P(DeviceOperationsTest, AWriteWoundDownClosesTheInstrumentAfterItsItem) {
    DeviceWriteSet values;
    values.writeVerificationDate = true;
    values.verificationDate = 1735689600;
    values.writeSerialNumber = true;
    values.serialNumber = "NEW00042";
    values.clearJournals = true;
    poster.OnPost([this](uint32_t message) {
        if (message == MSG_WRITE_STATUS) {
            engine.WindDown();
        }
    });
    RunToEnd([&] { return engine.WriteDevice(values); });
    poster.OnPost({});
    EXPECT_EQ(engine.LinkStateNow(), Ready);
    EXPECT_EQ(instrument.registers.VerificationDate(), 1735689600u);
    EXPECT_EQ(Statuses()[kVerificationDateItem], WriteStatus::Written);
    EXPECT_EQ(instrument.registers.SerialNumber(), "TM240017");
    EXPECT_EQ(Statuses()[kSerialNumberItem], WriteStatus::NotAttempted);
    EXPECT_EQ(Statuses()[kJournalClearItem], WriteStatus::NotAttempted);
    EXPECT_TRUE(instrument.registers.ClearedMasks().empty());
    EXPECT_EQ(Statuses()[kLockItem], WriteStatus::Written);
    EXPECT_FALSE(instrument.registers.Unlocked());

    RunToEnd([&] { return engine.WriteDevice(values); });
    EXPECT_EQ(instrument.registers.SerialNumber(), "NEW00042");
    EXPECT_EQ(instrument.registers.ClearedMasks().size(), 1u);
}

TEST_P(DeviceOperationsTest, WrongDeviceCodeEndsTheWriteWithLinkError) {
    engine.SetAccessCodes("wrong", kTestManufacturerCode, kTestCalibrationCode);
    DeviceWriteSet values;
    values.writeSerialNumber = true;
    values.serialNumber = "X";
    RunToEnd([&] { return engine.WriteDevice(values); });
    EXPECT_EQ(engine.LinkStateNow(), LinkError);
    EXPECT_EQ(Statuses()[kSerialNumberItem], WriteStatus::NotAttempted);
    EXPECT_EQ(instrument.registers.SerialNumber(), "TM240017");
    EXPECT_EQ(poster.Take().back(),
              (EngineStatePosted(kWindow, EngineState::WriteDevice, EngineState::Idle)));
}

INSTANTIATE_TEST_SUITE_P(Links, DeviceOperationsTest, ::testing::Values(false, true),
                         [](const auto& link) { return link.param ? "Serial" : "Tcp"; });

// Address changes matter on a serial line, where the address names the instrument.
class AddressChangeTest : public DeviceOperationsTest {
protected:
    bool Serial() const override { return true; }
};

TEST_P(AddressChangeTest, LaterExchangesFollowTheNewAddress) {
    DeviceWriteSet values;
    values.writeUnitAddress = true;
    values.newUnitAddress = 9;
    values.writeVerificationDate = true;  // goes to the new address
    values.verificationDate = 1234;
    values.writeDeviceBlock = true;
    values.deviceBlock = instrument.registers.DeviceBlock();
    values.deviceBlock[kUnitAddressByte] = GetParam() ? 11 : 9;
    RunToEnd([&] { return engine.WriteDevice(values); });

    const uint8_t final = GetParam() ? 11 : 9;
    EXPECT_EQ(instrument.registers.Unit(), final);
    EXPECT_EQ(instrument.registers.VerificationDate(), 1234u);
    EXPECT_EQ(Statuses()[kUnitAddressItem], WriteStatus::Written);
    EXPECT_EQ(Statuses()[kDeviceBlockItem], WriteStatus::Written);
    EXPECT_EQ(engine.LinkStateNow(), Ready);  // the closing lock reached the instrument too
    EXPECT_FALSE(instrument.registers.Unlocked());
    EXPECT_EQ(DeviceSnapshot().unitAddressValue, final);

    RunToEnd([&] { return engine.ReadDevice(); });  // learned again through "@RRID"
    EXPECT_EQ(DeviceSnapshot().unitAddressValue, final);
    EXPECT_TRUE(DeviceSnapshot().deviceBlockValid);
}

TEST_P(AddressChangeTest, RefusedAddressLeavesTheUnitUnknownButWritesGoOn) {
    DeviceWriteSet values;
    values.writeUnitAddress = true;
    values.newUnitAddress = 0;  // refused by the instrument
    values.writeVerificationDate = true;
    values.verificationDate = 99;
    RunToEnd([&] { return engine.WriteDevice(values); });
    EXPECT_EQ(Statuses()[kUnitAddressItem], WriteStatus::Failed);
    EXPECT_EQ(Statuses()[kVerificationDateItem], WriteStatus::Written);
    EXPECT_EQ(instrument.registers.Unit(), 7);
    EXPECT_FALSE(engine.UnitAddressKnown());
}

// The parameter: whether the device block moves the address a second time.
INSTANTIATE_TEST_SUITE_P(Serial, AddressChangeTest, ::testing::Values(true, false),
                         [](const auto& byBlock) {
                             return byBlock.param ? "ByBlock" : "ByRegister";
                         });

// Over the network the unit address only names the device behind the connection; the
// instrument stays where it was and the rest of the write must still reach it.
class TcpAddressChangeTest : public DeviceOperationsTest {
protected:
    bool Serial() const override { return false; }
};

TEST_P(TcpAddressChangeTest, RestOfTheWriteTheClearAndTheLockReachTheInstrument) {
    DeviceWriteSet values;
    values.writeUnitAddress = true;
    values.newUnitAddress = 9;
    values.writeVerificationDate = true;
    values.verificationDate = 4321;
    values.writeDeviceBlock = GetParam();
    values.deviceBlock = instrument.registers.DeviceBlock();
    values.deviceBlock[kUnitAddressByte] = 11;
    values.clearJournals = true;
    RunToEnd([&] { return engine.WriteDevice(values); });

    EXPECT_EQ(instrument.registers.Unit(), GetParam() ? 11 : 9);
    EXPECT_EQ(instrument.registers.VerificationDate(), 4321u);
    EXPECT_EQ(instrument.registers.ClearedMasks(),
              (std::vector<uint16_t>{command::kAllJournalsMask}));
    EXPECT_FALSE(instrument.registers.Unlocked());
    EXPECT_EQ(engine.LinkStateNow(), Ready);
    bool someWritten = false;
    EXPECT_TRUE(engine.GetWriteOutcome(someWritten));
    EXPECT_TRUE(someWritten);
}

INSTANTIATE_TEST_SUITE_P(Tcp, TcpAddressChangeTest, ::testing::Values(true, false),
                         [](const auto& byBlock) {
                             return byBlock.param ? "ByBlock" : "ByRegister";
                         });

}  // namespace
