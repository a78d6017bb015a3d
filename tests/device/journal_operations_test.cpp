// Journal reads and clearing against the simulated instrument's journals, over loopback TCP
// and a pseudo-terminal: whole, wrapped and paged rings, link failure, short answers and
// abort in the middle of a read, damaged descriptors, and the clear with its command-register poll.
#include <gtest/gtest.h>

#include <condition_variable>

#include "modbus/register_map.h"
#include "sim/journal_records.h"
#include "tests/device/sim_instrument.h"

namespace {

using sim::Journal;
using sim::JournalRecord;

// A device interface that tells the test about its notifications and lets a test act at
// the moment one arrives.
class JournalDevice : public SensorModbusInterface {
public:
    // The lock's outcome as whoever takes the end of the request finds it.
    void OnLinkState() override {
        const WriteStatus lockNow = LockStatus();
        {
            std::lock_guard lock(mutex_);
            lockAtEnd = lockNow;
        }
        Notify();
    }
    void OnEventJournalState() override { Notify(); }
    void OnWriteStatus() override { Notify(); }
    void OnMeasurementJournalState() override { Notify(); }
    void OnMeasurementJournalRecords() override {
        if (onRecords) {
            onRecords();
        }
    }
    void OnDeviceData() override {
        if (onDeviceData) {
            onDeviceData();
        }
    }
    // As a user's abort arriving at this moment; the test joins the worker later.
    void AbortNow() { SetStopEvent(); }

    // Waits until pred holds; the bound only keeps a broken build from hanging.
    bool WaitUntil(const std::function<bool()>& pred) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), pred);
    }
    WriteStatus LockStatus() { return Data()->writeStatus[kLockItem]; }
    JournalReadState State(JournalRing EngineData::*ring) { return ((*Data()).*ring).state; }

    std::function<void()> onRecords;  // set before the read starts
    std::function<void()> onDeviceData;
    // Guarded by mutex_, which the predicates of WaitUntil hold.
    std::optional<WriteStatus> lockAtEnd;
    void ForgetEnd() {
        std::lock_guard lock(mutex_);
        lockAtEnd.reset();
    }

private:
    void Notify() {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
};

using R = JournalRing EngineData::*;

class JournalOperationsTest : public ::testing::TestWithParam<bool> {
protected:
    void Use(sim::InstrumentScenario scenario) {
        instrument.emplace(scenario);
        instrument->Connect(device, GetParam());
    }
    // Starts a read and waits until it has ended one way or another.
    void Read(bool (SensorModbusInterface::*start)(bool), R ring) {
        ASSERT_TRUE((device.*start)(true));
        // Ended: the final status stored and the link state the operation left behind.
        ASSERT_TRUE(device.WaitUntil([&] {
            const int32_t status = device.State(ring).status;
            const int link = device.LinkStateNow();
            return (status == kJournalFailed || status == kJournalRead) &&
                   (link == LinkError || link == Ready);
        }));
        device.StopWorker();
    }
    void ReadMeasurements() {
        Read(&SensorModbusInterface::StartReadMeasurementJournal, &EngineData::measurementRing);
    }
    void ReadEvents() {
        Read(&SensorModbusInterface::StartReadEventJournal, &EngineData::eventRing);
    }
    void ReadJournal(Journal journal) {
        switch (journal) {
            case Journal::Events:
                return ReadEvents();
            case Journal::Measurements:
                return ReadMeasurements();
            case Journal::Averages:
                return Read(&SensorModbusInterface::StartReadAverageJournal,
                            &EngineData::averageRing);
        }
    }
    static R RingOf(Journal journal) {
        const R rings[] = {&EngineData::eventRing, &EngineData::measurementRing,
                           &EngineData::averageRing};
        return rings[static_cast<size_t>(journal)];
    }
    std::vector<std::vector<uint8_t>> Snapshot(Journal journal) {
        std::vector<std::vector<uint8_t>> records;
        if (journal == Journal::Events) {
            SensorJournalContent content;
            device.CopyEventJournal(content);
            for (const auto& r : content.records) {
                records.emplace_back(r.bytes.begin(), r.bytes.end());
            }
        } else {
            SensorMeJournalContent content;
            journal == Journal::Measurements ? device.CopyMeasurementJournal(content, false)
                                             : device.CopyAverageJournal(content);
            for (const auto& r : content.records) {
                records.emplace_back(r.bytes.begin(), r.bytes.end());
            }
        }
        return records;
    }
    // The records the instrument holds at positions newest .. newest - count + 1.
    static std::vector<std::vector<uint8_t>> Newest(Journal journal, uint32_t newest,
                                                    uint32_t count) {
        std::vector<std::vector<uint8_t>> records;
        for (uint32_t k = 0; k < count; ++k) {
            records.push_back(JournalRecord(journal, newest - k));
        }
        return records;
    }
    static sim::InstrumentScenario Scenario(uint32_t version, std::array<uint32_t, 9> journals) {
        sim::InstrumentScenario scenario;
        scenario.versionNumber = version;
        scenario.journals = journals;
        return scenario;
    }

    std::optional<SimInstrument> instrument;
    JournalDevice device;
};

constexpr uint32_t kBasic = 0x00010203;
constexpr uint32_t kPaged = 0x00020001;

TEST_P(JournalOperationsTest, WholeJournalArrivesNewestFirst) {
    Use(Scenario(kBasic, {0, 120, 576, 0, 40, 16000, 0, 0, 64}));
    ReadEvents();
    const JournalReadState state = device.State(&EngineData::eventRing);
    EXPECT_EQ(state.status, kJournalRead);
    EXPECT_EQ(state.progress, 120u);
    EXPECT_EQ(state.total, 120u);
    EXPECT_EQ(device.LinkStateNow(), Ready);
    EXPECT_EQ(Snapshot(Journal::Events), Newest(Journal::Events, 119, 120));
    EXPECT_EQ(instrument->registers.JournalPageWrites(), 0u);
}

struct PagedCase {
    const char* name;
    std::array<uint32_t, 9> journals;
    Journal journal;
    uint32_t records;
    size_t pageWrites;
    int64_t lastPage;
};

// Each page is selected once, and the instrument refuses a read that runs past the end of
// its page window, so a whole journal arrives only when no chunk reaches across the start of
// a page.
TEST_P(JournalOperationsTest, PagedJournalsArriveWholeSelectingEachPageOnce) {
    const PagedCase cases[] = {
        // Wrapped over the end of a two-page ring: page 0 first, then page 0x4000.
        {"measurements wrapped",
         {0, 1, 576, 16390, 5, 16400, 0, 0, 64},
         Journal::Measurements,
         15,
         2,
         0x4000},
        // Events at 0x3005 and around it live on page 0x3000.
        {"events on one page",
         {0x3000, 0x3008, 0x3010, 0, 0, 16000, 0, 0, 64},
         Journal::Events,
         8,
         1,
         0x3000},
        // 19 999 events: pages 0x3000 and 0.
        {"events", {0, 19999, 20000, 0, 0, 16000, 0, 0, 64}, Journal::Events, 19999, 2, 0},
        // 40 000 measurements: pages 0x8000, 0x4000 and 0.
        {"measurements",
         {0, 0, 576, 0, 40000, 40001, 0, 0, 64},
         Journal::Measurements,
         40000,
         3,
         0},
        // Averages from 0x3FF0 on page 0 over 0x4000 to 0x400F.
        {"averages", {0, 0, 576, 0, 0, 16000, 0x3FF0, 0x4010, 0x4020}, Journal::Averages, 32, 2, 0},
    };
    for (const PagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        device.Disconnect();
        EXPECT_EQ(device.JournalPage(), -1);
        Use(Scenario(kPaged, c.journals));
        ModbusTiming timing = SimInstrument::ShortTiming();
        timing.readPauseMs = 0;  // thousands of chunks: only the paging is under test
        device.Channel().SetTiming(timing);
        ReadJournal(c.journal);
        const JournalReadState state = device.State(RingOf(c.journal));
        EXPECT_EQ(state.status, kJournalRead);
        EXPECT_EQ(state.progress, c.records);
        EXPECT_EQ(state.total, c.records);
        // Compared whole but reported briefly: a mismatch of 40 000 records is unreadable.
        EXPECT_TRUE(Snapshot(c.journal) == Newest(c.journal, c.records - 1, c.records));
        EXPECT_EQ(instrument->registers.JournalPageWrites(), c.pageWrites);
        EXPECT_EQ(device.JournalPage(), c.lastPage);
    }
}

// A journal read in fast pacing, wrapped over two pages, holds exactly the records a read in
// standard pacing holds, and the link stays in fast pacing throughout.
TEST_P(JournalOperationsTest, FastPacingReadsTheRecordsOfStandardPacing) {
    const auto journals = std::array<uint32_t, 9>{0, 1, 576, 16390, 300, 16400, 0, 0, 64};
    constexpr uint32_t kRecords = 310;
    std::vector<std::vector<std::vector<uint8_t>>> read;
    for (const ModbusPacing pacing : {ModbusPacing::Standard, ModbusPacing::Fast}) {
        device.Disconnect();
        device.Channel().SetPacing(pacing);
        Use(Scenario(kPaged, journals));
        ReadMeasurements();
        const JournalReadState state = device.State(&EngineData::measurementRing);
        EXPECT_EQ(state.status, kJournalRead);
        EXPECT_EQ(state.progress, kRecords);
        EXPECT_EQ(device.Channel().Pacing(), pacing);
        EXPECT_FALSE(device.Channel().FellBack());
        read.push_back(Snapshot(Journal::Measurements));
    }
    EXPECT_TRUE(read[0] == Newest(Journal::Measurements, kRecords - 1, kRecords));
    EXPECT_TRUE(read[1] == read[0]);
}

// A link that goes silent, and an answer shorter than the records asked for, both end the
// read there.
TEST_P(JournalOperationsTest, LinkFailureKeepsTheRecordsReadAndANewReadStartsOver) {
    const sim::Fault faults[] = {sim::Fault::Of(sim::FaultKind::NoAnswer),
                                 sim::Fault::Of(sim::FaultKind::Short, sim::kUntilCleared, 1)};
    for (const sim::Fault& fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault.kind));
        device.Disconnect();
        Use(Scenario(kBasic, {0, 0, 576, 0, 40, 16000, 0, 0, 64}));
        device.onRecords = [&] {
            if (Snapshot(Journal::Measurements).size() == 14) {
                instrument->server.Faults().Inject(fault);
            }
        };
        ReadMeasurements();
        const JournalReadState failed = device.State(&EngineData::measurementRing);
        EXPECT_EQ(failed.status, kJournalFailed);
        EXPECT_EQ(failed.progress, 14u);
        EXPECT_EQ(failed.total, 40u);
        EXPECT_EQ(device.LinkStateNow(), LinkError);
        EXPECT_EQ(Snapshot(Journal::Measurements), Newest(Journal::Measurements, 39, 14));

        instrument->server.Faults().Clear();
        device.onRecords = nullptr;
        ReadMeasurements();
        const JournalReadState again = device.State(&EngineData::measurementRing);
        EXPECT_EQ(again.status, kJournalRead);
        EXPECT_EQ(again.progress, 40u);
        EXPECT_EQ(Snapshot(Journal::Measurements), Newest(Journal::Measurements, 39, 40));
    }
}

TEST_P(JournalOperationsTest, AbortKeepsThePartialJournal) {
    Use(Scenario(kBasic, {0, 0, 576, 0, 40, 16000, 0, 0, 64}));
    device.onRecords = [&] {
        if (Snapshot(Journal::Measurements).size() == 7) {
            device.AbortNow();
        }
    };
    ReadMeasurements();
    const JournalReadState state = device.State(&EngineData::measurementRing);
    EXPECT_EQ(state.status, kJournalRead);
    EXPECT_EQ(state.progress, 7u);
    EXPECT_EQ(device.LinkStateNow(), Ready);
    EXPECT_EQ(Snapshot(Journal::Measurements), Newest(Journal::Measurements, 39, 7));
}

// Descriptors that do not hold together fail the read of their own journal only; all three
// words 0 are a journal the instrument does not keep, read at once as empty; any capacity
// the words can give is read as far as it is filled.
TEST_P(JournalOperationsTest, EventDescriptorsDecideTheReadOfTheirJournalOnly) {
    struct Case {
        const char* name;
        std::array<uint32_t, 3> events;
        int32_t status;
        int link;
        uint32_t records;
    };
    const Case cases[] = {
        {"records without capacity", {0, 5, 0}, kJournalFailed, LinkError, 0},
        {"first beyond the capacity", {600, 5, 576}, kJournalFailed, LinkError, 0},
        {"no journal", {0, 0, 0}, kJournalRead, Ready, 0},
        {"four billion places", {0, 5, 0xFFFFFFFF}, kJournalRead, Ready, 5},
        {"far into a large ring", {300'000, 300'020, 1'000'000}, kJournalRead, Ready, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Disconnect();
        Use(Scenario(kPaged, {c.events[0], c.events[1], c.events[2], 0, 10, 16000, 0, 0, 64}));
        ReadEvents();
        const JournalReadState state = device.State(&EngineData::eventRing);
        EXPECT_EQ(state.status, c.status);
        EXPECT_EQ(state.progress, c.records);
        EXPECT_EQ(state.total, c.records);
        EXPECT_EQ(device.LinkStateNow(), c.link);
        EXPECT_EQ(Snapshot(Journal::Events), Newest(Journal::Events, c.records - 1, c.records));
        ReadMeasurements();
        EXPECT_EQ(device.State(&EngineData::measurementRing).status, kJournalRead);
        EXPECT_EQ(Snapshot(Journal::Measurements), Newest(Journal::Measurements, 9, 10));
    }
}

TEST_P(JournalOperationsTest, ClearResetsOnlyTheChosenRings) {
    Use(Scenario(kBasic, {0, 30, 576, 0, 20, 16000, 0, 0, 64}));
    ReadEvents();
    ReadMeasurements();
    ASSERT_TRUE(device.StartClearJournals(true, false, false));
    ASSERT_TRUE(device.WaitUntil([&] { return device.LinkStateNow() == Ready; }));
    device.StopWorker();

    EXPECT_EQ(instrument->registers.ClearedMasks(), std::vector<uint16_t>{1});
    EXPECT_FALSE(instrument->registers.Unlocked());
    EXPECT_EQ(device.State(&EngineData::eventRing).status, kJournalNotRead);
    EXPECT_TRUE(Snapshot(Journal::Events).empty());
    EXPECT_EQ(Snapshot(Journal::Measurements).size(), 20u);
    auto engineData = device.Data();
    EXPECT_EQ(engineData->commandRegister[3], 0);  // the poll ended on a finished clear
}

TEST_P(JournalOperationsTest, FailedClearPollLeavesTheRingsAlone) {
    Use(Scenario(kBasic, {0, 30, 576, 0, 0, 16000, 0, 0, 64}));
    ReadEvents();
    device.onDeviceData = [&] {
        auto engineData = device.Data();
        if (engineData->commandRegister[3] != 0) {  // the first poll saw the clear busy
            instrument->server.Faults().Inject(sim::Fault::Of(sim::FaultKind::NoAnswer));
        }
    };
    ASSERT_TRUE(device.StartClearJournals(true, true, true));
    ASSERT_TRUE(device.WaitUntil([&] { return device.LinkStateNow() == LinkError; }));
    device.StopWorker();
    EXPECT_EQ(device.State(&EngineData::eventRing).status, kJournalRead);
    EXPECT_EQ(Snapshot(Journal::Events), Newest(Journal::Events, 29, 30));
}

// The clear opens the instrument for writing, so it always ends with the lock, and whether
// the lock held is told: a refused clear command still locks, a refused lock or a clear
// stopped in its poll leaves the instrument open and says so. The end of the request, a
// failed one too, is announced only once the lock's outcome is stored.
TEST_P(JournalOperationsTest, TheClearEndsWithTheLockAndTellsWhetherItHeld) {
    enum class Cut { None, RefuseCommand, RefuseLock, RefuseBoth, StopInPoll };
    const struct {
        Cut cut;
        int link;
        WriteStatus lock;
        std::optional<WriteStatus> announced;  // nothing: a stop is not announced
    } cases[] = {
        {Cut::None, Ready, WriteStatus::Written, WriteStatus::Written},
        {Cut::RefuseLock, Ready, WriteStatus::Failed, WriteStatus::Failed},
        {Cut::RefuseCommand, LinkError, WriteStatus::Written, WriteStatus::Written},
        {Cut::RefuseBoth, LinkError, WriteStatus::Failed, WriteStatus::Failed},
        {Cut::StopInPoll, Ready, WriteStatus::Failed, std::nullopt},
    };
    Use(Scenario(kBasic, {0, 30, 576, 0, 0, 16000, 0, 0, 64}));
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cut));
        instrument->server.Faults().Clear();
        if (c.cut == Cut::RefuseCommand || c.cut == Cut::RefuseBoth) {
            sim::Fault refusal = sim::Fault::Of(sim::FaultKind::Exception, 1, 4);
            refusal.firstRegister = reg::kCommand;
            instrument->server.Faults().Inject(refusal);
        }
        if (c.cut == Cut::RefuseLock || c.cut == Cut::RefuseBoth) {
            // Unanswered in the second case, so that both faults are in force at once.
            sim::Fault refusal = c.cut == Cut::RefuseLock
                                     ? sim::Fault::Of(sim::FaultKind::Exception, 1, 4)
                                     : sim::Fault::Of(sim::FaultKind::NoAnswer);
            refusal.firstRegister = reg::kWriteLock;
            refusal.after = 1;  // the unlock passes
            instrument->server.Faults().Inject(refusal);
        }
        device.ForgetEnd();
        device.onDeviceData = [&] {
            auto engineData = device.Data();
            if (c.cut == Cut::StopInPoll && engineData->commandRegister[3] != 0) {  // clear busy
                device.AbortNow();
            }
        };
        ASSERT_TRUE(device.StartClearJournals(true, false, false));
        ASSERT_TRUE(
            device.WaitUntil([&] { return device.LockStatus() != WriteStatus::NotAttempted; }));
        if (c.announced) {
            ASSERT_TRUE(device.WaitUntil([&] { return device.lockAtEnd.has_value(); }));
        }
        device.StopWorker();
        EXPECT_EQ(device.LinkStateNow(), c.link);
        EXPECT_EQ(device.LockStatus(), c.lock);
        EXPECT_EQ(device.lockAtEnd, c.announced);
        EXPECT_EQ(instrument->registers.Unlocked(), c.lock == WriteStatus::Failed);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, JournalOperationsTest, ::testing::Values(false, true),
                         [](const auto& link) { return link.param ? "Serial" : "Tcp"; });

}  // namespace
