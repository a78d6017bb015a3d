// Measurement polling against the demo instrument, and the ways an operation ends early:
// a stop at a request boundary or during the cycle wait, and a link that fails.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "device/raw_bytes.h"
#include "resources/window_messages.h"
#include "sim/fault_plan.h"
#include "tests/device/sim_instrument.h"

namespace {

// Polls for a condition another thread brings about. The bound only keeps a broken build
// from hanging.
bool WaitUntil(const std::function<bool()>& condition) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > bound) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class PollingTest : public ::testing::Test {
protected:
    void SetUp() override {
        instrument.Attach(engine, false);
        for (uint32_t message :
             {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_DEVICE_DATA, MSG_MEASUREMENTS}) {
            engine.Register(kWindow, message);
        }
    }

    SimInstrument instrument{[] {
        sim::InstrumentScenario scenario;
        scenario.demo = true;
        return scenario;
    }()};
    RecordingPoster poster;
    Engine engine{poster};
    static constexpr WindowHandle kWindow = 1;
};

TEST_F(PollingTest, EachCycleAddsAPointOfTheUsableChannels) {
    instrument.now = 15;  // the second channel above its thresholds
    ASSERT_TRUE(engine.StartMeasurements());
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 4));  // the clearing one and three cycles
    engine.StopCurrent();
    EXPECT_EQ(engine.LinkStateNow(), Ready);
    EXPECT_EQ(std::ranges::count(poster.Messages(), MSG_LINK_STATE), 0);

    std::vector<SensorCalibrationLoopMeasurementsPoint> points;
    ASSERT_GE(engine.CopyLoopMeasurements(kMaxLoopPoints, points), 3u);
    const auto& point = points.back();
    EXPECT_EQ(point.valid[kFirstChannelSlot], 1);
    EXPECT_EQ(point.valid[kFirstChannelSlot + 1], 1);
    EXPECT_GT(point.values[kFirstChannelSlot + 1], 50.f);
    EXPECT_EQ(point.valid[kFirstChannelSlot + 2], 0);  // faulty: no value
    EXPECT_EQ(point.valid[kFirstChannelSlot + 3], 0);  // switched off

    auto view = engine.Data();
    const DeviceData& data = view->deviceData;
    EXPECT_TRUE(data.environmentValid);
    EXPECT_EQ(data.batteryTemperature2, -100);
    EXPECT_TRUE(data.statusValid);
    EXPECT_EQ(data.channelStatus[1],
              channel_status::kThresholdExceeded | channel_status::kThreshold2);
    EXPECT_EQ(data.channelStatus[3], channel_status::kOff);
    EXPECT_TRUE(data.clockValid);
    EXPECT_TRUE(data.channelValid[3]);
}

TEST_F(PollingTest, LinkFailureEndsPollingWithLinkErrorAndKeepsTheValues) {
    ASSERT_TRUE(engine.StartMeasurements());
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 2));
    instrument.server.Faults().Inject({.kind = sim::FaultKind::NoAnswer});
    ASSERT_TRUE(poster.WaitFor(MSG_LINK_STATE));
    EXPECT_EQ(engine.LinkStateNow(), LinkError);
    engine.CheckCompletion();
    EXPECT_EQ(poster.Take().back(),
              EngineStatePosted(kWindow, EngineState::Measurements, EngineState::Idle));
    auto engineData = engine.Data();
    EXPECT_TRUE(engineData->deviceData.environmentValid);
    EXPECT_TRUE(engineData->deviceData.deviceBlockValid);
}

// Every answer waits, so the stop arrives while an exchange runs: the operation ends at
// the next request boundary, quietly.
TEST_F(PollingTest, StopEndsAnOperationAtTheNextRequestBoundary) {
    instrument.server.Faults().Inject({.kind = sim::FaultKind::Delay, .value = 30});
    ASSERT_TRUE(engine.ReadDevice());
    ASSERT_TRUE(poster.WaitFor(MSG_DEVICE_DATA, 2));  // the unit address, then one exchange
    engine.StopCurrent();
    EXPECT_EQ(engine.LinkStateNow(), Ready);
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    const auto posted = poster.Messages();
    EXPECT_EQ(std::ranges::count(posted, MSG_LINK_STATE), 0);
    EXPECT_LT(std::ranges::count(posted, MSG_DEVICE_DATA), 8);
    auto engineData = engine.Data();
    EXPECT_TRUE(engineData->deviceData.versionTextValid);  // what was read stays
}

// A silent instrument: the stop cuts the exchange short and the operation ends as stopped,
// not as a failed link. Each read pass of the exchange waits up to a minute for the answer,
// so an exchange that ran its course would take many minutes; the stop comes once the
// instrument has let the request go unanswered.
TEST_F(PollingTest, StopCutsASilentExchangeShortAndEndsTheOperationQuietly) {
    ModbusTiming timing = SimInstrument::ShortTiming();
    timing.tcpLimits.ioMs = 60000;
    engine.Channel().SetTiming(timing);
    ASSERT_TRUE(engine.StartMeasurements());
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 2));
    sim::FaultPlan& faults = instrument.server.Faults();
    faults.Inject({.kind = sim::FaultKind::NoAnswer});
    poster.Take();
    ASSERT_TRUE(WaitUntil([&] { return faults.Met(sim::FaultKind::NoAnswer) > 0; }));

    const auto stopped = std::chrono::steady_clock::now();
    engine.StopCurrent();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(30));
    EXPECT_FALSE(engine.WorkerRunning());
    EXPECT_EQ(faults.Met(sim::FaultKind::NoAnswer), 1);  // no further attempt went out
    EXPECT_EQ(engine.LinkStateNow(), Ready);
    EXPECT_EQ(std::ranges::count(poster.Messages(), MSG_LINK_STATE), 0);
}

TEST_F(PollingTest, WithoutChannelsNoPointIsKept) {
    DeviceWriteSet values;
    values.writeDeviceBlock = true;
    values.deviceBlock = instrument.registers.DeviceBlock();
    StoreLe32(values.deviceBlock, 4 * kChannelCountWord, 0);
    ASSERT_TRUE(engine.WriteDevice(values));
    ASSERT_TRUE(poster.WaitFor(MSG_LINK_STATE));
    engine.CheckCompletion();

    ASSERT_TRUE(engine.StartMeasurements());
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 3));
    engine.StopCurrent();
    auto engineData = engine.Data();
    EXPECT_TRUE(engineData->deviceData.statusValid);
    EXPECT_TRUE(engineData->deviceData.valuesValid);
    EXPECT_TRUE(engineData->loopMeasurements.empty());
}

}  // namespace
