/*
 * Tests the engine without a working link: which requests it takes in which state, what it posts
 * when a request cannot connect, how the write status table is summed up, and how the history of
 * loop points is bounded. The acceptance table goes straight to RequestAccepted. Most other tests
 * share a fixture that puts the engine into Idle by hand and records its posts, then compare
 * return values, state and posts.
 */
#include "device/engine.h"

#include <gtest/gtest.h>

#include "resources/window_messages.h"
#include "tests/device/recording_poster.h"

namespace {

struct AcceptanceCase {
    EngineRequest request;
    EngineState state;
    // Matters in CalibrationLoop: a pending point turns ReadInternalSettings from accepted to
    // refused, while SetCalibrationLoop is still accepted.
    bool loopPointPending;
    bool accepted;
};

class AcceptanceTest : public ::testing::TestWithParam<AcceptanceCase> {};

TEST_P(AcceptanceTest, RequestIsAcceptedOnlyInItsStates) {
    const AcceptanceCase& c = GetParam();
    EXPECT_EQ(RequestAccepted(c.request, c.state, c.loopPointPending), c.accepted);
}

using R = EngineRequest;
using S = EngineState;
// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, AcceptanceTest, ::testing::Values(
    AcceptanceCase{R::ReadDevice, S::Idle, false, true},
    AcceptanceCase{R::ReadDevice, S::ReadEventJournal, false, true},      // stops a journal read
    AcceptanceCase{R::ReadDevice, S::Intlog, false, true},
    AcceptanceCase{R::ReadDevice, S::Off, false, false},     // before start-up
    AcceptanceCase{R::ReadDevice, S::ReadDevice, false, false},     // itself running
    AcceptanceCase{R::WriteDevice, S::ReadSensor, false, false},
    AcceptanceCase{R::StartMeasurements, S::Measurements, false, true},
    AcceptanceCase{R::ClearJournals, S::ReadEventJournal, false, false},  // not while a journal is read
    AcceptanceCase{R::ClearJournals, S::CalibrationLoop, false, true},
    AcceptanceCase{R::StartIntlog, S::CalibrationLoop, false, false},
    AcceptanceCase{R::StartIntlog, S::ReadAverageJournal, false, true},
    AcceptanceCase{R::ReadInternalSettings, S::CalibrationLoop, false, true},
    AcceptanceCase{R::ReadInternalSettings, S::CalibrationLoop, true, false},
    AcceptanceCase{R::FactorySave, S::Intlog, false, false},
    AcceptanceCase{R::WriteInternalSettings, S::CalibrationLoop, true, false},
    AcceptanceCase{R::SetCalibrationLoop, S::CalibrationLoop, true, true},
    AcceptanceCase{R::SetCalibrationLoop, S::Intlog, false, false},
    AcceptanceCase{R::SendTerminalCommand, S::Intlog, false, true},
    AcceptanceCase{R::SendTerminalCommand, S::TerminalCommand, false, false}));
// clang-format on

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        engine.Register(1, MSG_ENGINE_STATE);
        // Set by hand in place of a start-up, since ReadDevice, for one, is refused in Off.
        engine.engineState = EngineState::Idle;
    }
    // Declared before the engine that is built on it, so it is constructed first and destroyed
    // last.
    RecordingPoster poster;
    Engine engine{poster};
};

// A failed check names the state, and shows the number of one that has no name (a number
// a window message carried).
TEST(EngineStateTest, PrintsItsName) {
    EXPECT_EQ(testing::PrintToString(EngineState::Off), "EngineState::Off");
    EXPECT_EQ(testing::PrintToString(EngineState::ReadDevice), "EngineState::ReadDevice");
    EXPECT_EQ(testing::PrintToString(EngineState::FactorySave), "EngineState::FactorySave");
    EXPECT_EQ(testing::PrintToString(EngineStateOf(3)), "EngineState(3)");
}

TEST_F(EngineTest, RequestInAStateThatRefusesItPostsNothing) {
    engine.engineState = EngineState::ReadDevice;
    // A refusal shows only in the return value: the state stays as it was, and no post announces
    // the end of a request that never began.
    EXPECT_FALSE(engine.ReadDevice());
    EXPECT_FALSE(engine.StartMeasurements());
    EXPECT_EQ(engine.engineState, EngineState::ReadDevice);
    EXPECT_TRUE(poster.Take().empty());
}

TEST_F(EngineTest, RequestThatCannotConnectIsReportedAsEnded) {
    struct Case {
        LinkType linkType;
        int linkState;
    } cases[] = {{LinkType::None, Closed},
                 {LinkType::Serial, NotConfigured},    // no port
                 {LinkType::Network, NotConfigured}};  // no address
    for (const Case& c : cases) {
        engine.linkType = c.linkType;
        // Idle accepts this request, but it cannot connect. False therefore comes with a post from
        // WriteDevice to Idle, unlike a refusal by state.
        EXPECT_FALSE(engine.WriteDevice({}));
        EXPECT_EQ(engine.LinkStateNow(), c.linkState);
        EXPECT_EQ(engine.engineState, EngineState::Idle);
        // Take() also has to empty the poster, or the second case would see two posts.
        EXPECT_EQ(poster.Take(), (std::vector<RecordingPoster::Posted>{EngineStatePosted(
                                     1, EngineState::WriteDevice, EngineState::Idle)}));
    }
}

TEST_F(EngineTest, WriteOutcomeTellsWrittenPartlyAndFailed) {
    struct Case {
        std::vector<std::pair<size_t, WriteStatus>> items;
        bool someWritten;
        // False when nothing was attempted, and false as soon as one item failed. The clock alone
        // gives true although the case sets no status for the lock.
        bool allWritten;
    } cases[] = {
        {{}, false, false},
        {{{kClockItem, WriteStatus::Written}}, true, true},
        {{{kClockItem, WriteStatus::Written}, {kFirstChannelItem, WriteStatus::Failed}},
         true,
         false},
        {{{kClockItem, WriteStatus::Failed}}, false, false},
    };
    for (const Case& c : cases) {
        engine.ResetWriteStatus();
        for (const auto& [item, status] : c.items) {
            auto engineData = engine.Data();
            engineData->writeStatus[item] = status;
        }
        // Starts as the opposite of the expected value, so a call that left it untouched would
        // fail the check.
        bool someWritten = !c.someWritten;
        EXPECT_EQ(engine.GetWriteOutcome(someWritten), c.allWritten);
        EXPECT_EQ(someWritten, c.someWritten);
    }
}

TEST_F(EngineTest, MarkWriteFailedMarksTheRequestedHalves) {
    // The first flag covers the items below kSensorWriteItems, the second those from there up to
    // the journal clear. The checks sit at these borders, where an index off by one would show.
    engine.MarkWriteFailed(false, true);
    auto engineData = engine.Data();
    EXPECT_EQ(engineData->writeStatus[kSensorWriteItems - 1], WriteStatus::NotAttempted);
    EXPECT_EQ(engineData->writeStatus[kSensorWriteItems], WriteStatus::Failed);
    EXPECT_EQ(engineData->writeStatus[kJournalClearItem - 1], WriteStatus::Failed);
    // Nothing reached the instrument: no clear was refused and no lock left open.
    EXPECT_EQ(engineData->writeStatus[kJournalClearItem], WriteStatus::NotAttempted);
    EXPECT_EQ(engineData->writeStatus[kLockItem], WriteStatus::NotAttempted);
}

TEST_F(EngineTest, HistoryKeepsTheNewestThousandPoints) {
    SensorCalibrationLoopMeasurementsPoint point;
    // Points 0 to 1000 are one more than the history holds, so point 0 is pushed out.
    for (int i = 0; i < 1001; ++i) {
        point.values[0] = static_cast<float>(i);
        engine.AddLoopMeasurement(point);
    }
    std::vector<SensorCalibrationLoopMeasurementsPoint> copy(5);
    // Asking for ten more than the limit yields the limit, and the five elements already in copy
    // are replaced, not added to.
    EXPECT_EQ(engine.CopyLoopMeasurements(kMaxLoopPoints + 10, copy), kMaxLoopPoints);
    EXPECT_EQ(copy.front().values[0], 1.f);  // the first point was dropped
    // A smaller count takes the newest points, oldest first: 999, then 1000.
    EXPECT_EQ(engine.CopyLoopMeasurements(2, copy), 2u);
    EXPECT_EQ(copy.front().values[0], 999.f);
    EXPECT_EQ(copy.back().values[0], 1000.f);
    engine.ClearLoopMeasurements();
    EXPECT_EQ(engine.CopyLoopMeasurements(2, copy), 0u);
    // Copying from an empty history also clears the two points left in copy by the previous call.
    EXPECT_TRUE(copy.empty());
}

}  // namespace
