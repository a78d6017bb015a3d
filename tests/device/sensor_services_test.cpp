// The calibration loop, internal settings, heater log, terminal and factory commands through
// the engine against the simulated sensors, over loopback TCP and a pseudo-terminal.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "modbus/locked_file.h"
#include "resources/window_messages.h"
#include "tests/device/engine_fixture.h"
#include "tests/device/sim_instrument.h"
#include "tests/small_disk.h"
#include "tests/temp_dir.h"

namespace {

// Runs an engine against a simulated instrument with two sensors and checks what the engine posts,
// what it keeps for its views and what the sensor ends up storing. A test first calls Use, which
// attaches a fresh instrument, registers the window and selects the second channel. It then starts
// a request, waits on the recorded messages and compares engine copies with the simulated sensor's
// own values. Loops, polls and heater logs run until stopped, so those tests stop them before
// checking final results. The parameterised tests run over both TCP and the serial link; the
// lifetime test at the end builds its own engine over TCP.
class SensorServicesTest : public EngineFixture {
protected:
    // Puts a new instrument with the given sensor type on the second channel and connects the
    // engine to it. Tests that go through a table of sensor types call it once per case, so it has
    // to work on an engine that is already attached.
    void Use(const std::string& type) {
        // Must come before emplace, which destroys the instrument the engine may still be
        // connected to.
        engine.Disconnect();
        // The first channel holds an Elchem sensor whatever the type, so a request that reached
        // the wrong channel would meet a different kind of sensor in the cases that use another
        // type.
        instrument.emplace(sim::InstrumentScenario{}, std::vector<std::string>{"Elchem", type});
        instrument->Attach(engine, GetParam());
        for (uint32_t message :
             {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_MEASUREMENTS, MSG_INTLOG, MSG_TERMINAL}) {
            engine.Register(kWindow, message);
        }
        SelectSecondChannel();
    }
    // Runs a request to its end and stops what it left running.
    void RunAndStop(const std::function<bool()>& request) {
        RunToEnd(request);
        engine.StopWorker();
    }
    // The bank counts channels from 1 and the engine from 0, so the 2 here and the 1 passed in
    // SelectSecondChannel mean the same sensor.
    std::string SimValue(std::string_view mnemonic) { return instrument->bank.Value(2, mnemonic); }
    // Makes channel 2 the one that the loop, the heater log and the internal settings
    // address, as any request naming a channel does.
    void SelectSecondChannel() {
        // This command also leaves an entry in the terminal log, which a test that counts entries
        // has to include.
        RunAndStop([&] { return engine.SendTerminalCommand(1, "@RRKS"); });
    }

    // Settings that poll the concentration and nothing else; tests switch further values on by
    // their flags. A default LoopSettings has no value to poll, and the tests pass one to end the
    // loop.
    static LoopSettings Polling(int32_t periodMs) {
        LoopSettings settings;
        settings.pollPeriod = periodMs;
        settings.pollConcentration = 1;
        return settings;
    }

    // Empty until Use is called. Each further call replaces the whole instrument, so stored sensor
    // values and overridden answers do not carry over from one case to the next.
    std::optional<SimInstrument> instrument;
};

// Each poll flag must show up as a valid entry in the points, and a value not asked for must stay
// invalid. Switching off ends the loop, frees the link and empties the history.
TEST_P(SensorServicesTest, LoopCollectsPointsUntilSwitchedOff) {
    Use("Semi");
    LoopSettings settings = Polling(2);
    settings.pollHumidity = 1;
    settings.pollVoltages = 1;
    // Drops the messages left by the setup, so that the wait below counts those of the loop.
    poster.Take();
    ASSERT_TRUE(engine.SetCalibrationLoop(settings));
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 3));

    std::vector<SensorCalibrationLoopMeasurementsPoint> points;
    // Three notifications are awaited but two points suffice, which leaves room for a notification
    // that brings no point.
    ASSERT_GE(engine.CopyLoopMeasurements(10, points), 2u);
    for (const auto& point : points) {
        EXPECT_EQ(point.valid[0], 1);   // concentration
        EXPECT_EQ(point.valid[7], 1);   // sensing-layer voltage
        EXPECT_EQ(point.valid[10], 1);  // humidity
        EXPECT_EQ(point.valid[1], 0);   // ADC not polled
    }

    // Settings with nothing to poll are the off switch. The state is checked straight after the
    // call, so the loop has to be over when it returns.
    ASSERT_TRUE(engine.SetCalibrationLoop(LoopSettings{}));
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    EXPECT_EQ(engine.LinkStateNow(), Ready);
    EXPECT_EQ(engine.CopyLoopMeasurements(10, points), 0u);
    const auto all = poster.Take();
    // Searched for among the messages rather than expected last, since measurement and link
    // messages are recorded along with it.
    EXPECT_NE(std::ranges::find(
                  all, EngineStatePosted(kWindow, EngineState::CalibrationLoop, EngineState::Idle)),
              all.end());
}

// With no loop running there is nothing to stop: the request that runs goes on.
TEST_P(SensorServicesTest, NothingToPollLeavesAnotherRequestRunning) {
    Use("Elchem");
    ASSERT_TRUE(engine.StartMeasurements());
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS));
    // Clears the state message from the start of the poll; the zero count below then covers just
    // the call under test.
    poster.Take();
    ASSERT_TRUE(engine.SetCalibrationLoop(LoopSettings{}));
    EXPECT_EQ(engine.engineState, EngineState::Measurements);
    EXPECT_EQ(engine.LinkStateNow(), kOpPollMeasurements);
    EXPECT_EQ(std::ranges::count(poster.Messages(), MSG_ENGINE_STATE), 0);
    // The poll has no end of its own and would otherwise still be running when the test finishes.
    engine.StopCurrent();
}

TEST_P(SensorServicesTest, NewSettingsApplyToTheRunningLoopWithoutARestart) {
    Use("Elchem");
    ASSERT_TRUE(engine.SetCalibrationLoop(Polling(2)));
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 2));
    // The loop's start has posted its state change by now. With that taken away, a restart would
    // show as a new state message in the count at the end.
    poster.Take();
    LoopSettings more = Polling(2);
    more.pollAdc = 1;
    more.pollHumidity = 1;  // Elchem sensors measure no humidity: no value for it
    ASSERT_TRUE(engine.SetCalibrationLoop(more));
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 3));
    std::vector<SensorCalibrationLoopMeasurementsPoint> points;
    // Asks for a single point and expects the ADC value in it. Points from before the change have
    // none, so the copy must yield one taken under the new settings.
    engine.CopyLoopMeasurements(1, points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].valid[1], 1);
    EXPECT_EQ(points[0].valid[10], 0);
    EXPECT_EQ(std::ranges::count(poster.Messages(), MSG_ENGINE_STATE), 0);
    EXPECT_TRUE(engine.SetCalibrationLoop(LoopSettings{}));
}

// A calibration point can be handed to the loop just while it runs in cyclic mode; both refusals
// are checked before the accepted case.
TEST_P(SensorServicesTest, CyclicLoopCarriesACalibrationPointToTheSensor) {
    Use("Semi");
    InternalWriteRequest point;
    point.kind = kFirstCalibrationPointKind;
    point.text1 = "0.5";
    EXPECT_FALSE(engine.UpdateLoopPoint(point));  // no loop running

    LoopSettings settings = Polling(2);
    ASSERT_TRUE(engine.SetCalibrationLoop(settings));
    EXPECT_FALSE(engine.UpdateLoopPoint(point));  // not in cyclic mode
    settings.cyclicMode = 1;
    // Very short cycle and heating times, so that a heated cycle comes round at once and takes the
    // point.
    settings.cyclePeriod = 2;
    settings.heatingTime = 1;
    ASSERT_TRUE(engine.SetCalibrationLoop(settings));
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 2));  // the loop now runs cyclic

    poster.Take();
    // The ordinary write request is used here, not UpdateLoopPoint. While a cyclic loop runs it
    // hands the point over instead of replacing the loop, hence the unchanged engine state below.
    ASSERT_TRUE(engine.WriteInternalSettings(point));
    ASSERT_TRUE(poster.WaitFor(MSG_LINK_STATE, 2));  // handed in, then taken
    EXPECT_FALSE(engine.IsLoopPointPending());
    // The value has to arrive both in the sensor and in the engine's own copy of the sensor's
    // data.
    EXPECT_EQ(SimValue("C1"), "0.5");
    EXPECT_EQ(SensorSnapshot().C1.texts[0], "0.5");
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);
    EXPECT_TRUE(engine.SetCalibrationLoop(LoopSettings{}));
}

// A point waiting for the next heated cycle outlives new settings that keep cyclic mode; the
// loop's end or the end of cyclic mode loses it unsent, and says so.
TEST_P(SensorServicesTest, AWaitingPointSurvivesCyclicSettingsAndIsToldWhenLost) {
    Use("Semi");
    LoopSettings cyclic = Polling(2);
    cyclic.cyclicMode = 1;
    cyclic.cyclePeriod = 60000;  // the first cycle is far off
    cyclic.heatingTime = 1;
    const InternalWriteRequest point{kFirstCalibrationPointKind, "0.5", "", "", "", ""};
    // The sensor's value before any case, compared after each one to show that the waiting point
    // was not sent.
    const std::string c1 = SimValue("C1");
    LoopSettings noCyclic = cyclic;
    noCyclic.cyclicMode = 0;
    const struct {
        const char* name;
        std::function<void()> stop;
    } cases[] = {
        {"cyclic mode off", [&] { EXPECT_TRUE(engine.SetCalibrationLoop(noCyclic)); }},
        {"nothing to poll", [&] { EXPECT_TRUE(engine.SetCalibrationLoop(LoopSettings{})); }},
        {"stopped", [&] { engine.StopCurrent(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine.SetCalibrationLoop(cyclic));
        ASSERT_TRUE(engine.WriteInternalSettings(point));
        // Changes the period, the heating time and a polled value at once but leaves cyclicMode at
        // 1, the one setting that decides whether the point is kept.
        LoopSettings changed = cyclic;
        changed.cyclePeriod = 30000;
        changed.heatingTime = 10;
        changed.pollHumidity = 1;
        ASSERT_TRUE(engine.SetCalibrationLoop(changed));
        EXPECT_TRUE(engine.IsLoopPointPending());
        // Kind 0 means that no point has been lost.
        EXPECT_EQ(engine.TakeLostLoopPoint().kind, 0);

        // Handing the point in may have posted link messages of its own; they are removed so that
        // the wait after the stop is met by the report of the loss.
        poster.Take();
        c.stop();
        EXPECT_FALSE(engine.IsLoopPointPending());
        ASSERT_TRUE(poster.WaitFor(MSG_LINK_STATE));
        const InternalWriteRequest lost = engine.TakeLostLoopPoint();
        EXPECT_EQ(lost.kind, kFirstCalibrationPointKind);
        EXPECT_EQ(lost.text1, "0.5");
        EXPECT_EQ(engine.TakeLostLoopPoint().kind, 0);  // told once
        EXPECT_EQ(SimValue("C1"), c1);
        // After the first case the loop still runs without cyclic mode and is ended here. After
        // the other two it is already over and the call changes nothing.
        engine.SetCalibrationLoop(LoopSettings{});
    }
}

// However the loop is stopped while the heater is on, the sensor is left unheated.
TEST_P(SensorServicesTest, AStoppedCyclicLoopSwitchesTheHeaterOff) {
    Use("Semi");
    LoopSettings cyclic = Polling(2);
    cyclic.cyclicMode = 1;
    cyclic.cyclePeriod = 2;
    // With a cycle of 2 and a heating time of 60000, heating starts almost immediately and lasts
    // far beyond the test, so each stop falls inside it.
    cyclic.heatingTime = 60000;  // stopped while heating
    const struct {
        const char* name;
        std::function<void()> stop;
    } cases[] = {
        {"nothing to poll", [&] { EXPECT_TRUE(engine.SetCalibrationLoop(LoopSettings{})); }},
        {"stopped", [&] { engine.StopCurrent(); }},
        {"another request", [&] { EXPECT_TRUE(engine.ReadInternalSettings(29)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a stored 0, so that the 2 seen later can come only from the loop.
        RunAndStop([&] { return engine.WriteInternalSettings({18, "0", "", "", "", ""}); });
        ASSERT_EQ(SimValue("WH"), "0");
        poster.Take();
        ASSERT_TRUE(engine.SetCalibrationLoop(cyclic));
        ASSERT_TRUE(poster.WaitFor(MSG_INTLOG));  // the heater went on: a new heater log
        ASSERT_EQ(SimValue("WH"), "2");
        c.stop();
        // Read without any wait: the switch-off must have reached the sensor by the time the
        // stopping call returns, even when another request takes the loop's place.
        EXPECT_EQ(SimValue("WH"), "0");
        EXPECT_EQ(SensorSnapshot().WH.texts[0], "0");
        // The case that starts another request may leave it running, so it is stopped before the
        // next round.
        engine.StopCurrent();
    }
}

TEST_P(SensorServicesTest, LoopFileGetsOneLinePerPoint) {
    Use("Elchem");
    const TempDir dir;
    const std::filesystem::path path = dir / "looplog.csv";
    LoopSettings settings = Polling(2);
    settings.writeFile = 1;
    settings.filePath = path.string();
    ASSERT_TRUE(engine.SetCalibrationLoop(settings));
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 3));
    // Ends the loop before the file is read, so that no line is still being written.
    ASSERT_TRUE(engine.SetCalibrationLoop(LoopSettings{}));

    std::ifstream file(path);
    std::string line;
    size_t lines = 0;
    while (std::getline(file, line)) {
        ++lines;
        // Each line has 30 separators although one value is polled: columns without a value keep
        // their place.
        EXPECT_EQ(std::ranges::count(line, ';'), 30) << line;
        // The concentration begins at character 20 and runs to the next semicolon. If that stands
        // at 24, the length is 24 - 20 = 4 characters. The text must hold a decimal comma, which
        // is why columns are split by semicolons.
        const std::string concentration = line.substr(20, line.find(';', 20) - 20);
        EXPECT_NE(concentration.find(','), std::string::npos) << line;
    }
    EXPECT_GE(lines, 2u);
}

TEST_P(SensorServicesTest, LoopRunsWithoutAFileThatCannotBeOpened) {
    Use("Elchem");
    LoopSettings settings = Polling(2);
    settings.writeFile = 1;
    const TempDir dir;
    // The parent directory does not exist, so opening fails with ENOENT. The loop must keep that
    // reason for the views and still collect points.
    settings.filePath = (dir / "missing" / "loop.csv").string();
    ASSERT_TRUE(engine.SetCalibrationLoop(settings));
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 2));
    {
        auto engineData = engine.Data();
        EXPECT_EQ(engineData->loopFileError, ENOENT);
    }
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);
    EXPECT_TRUE(engine.SetCalibrationLoop(LoopSettings{}));
}

// The disk fills up while the loop writes: the lines written stay whole, the file closes,
// the loop goes on without it, and the views learn why with the point that met the full disk.
TEST_P(SensorServicesTest, LoopFileStopsWithItsReasonWhenTheDiskFills) {
    // Declared before the disk, so that the disk object is destroyed before the directory it is
    // mounted in.
    const TempDir dir;
    const SmallDisk disk(dir / "disk", 16 * 1024);
    // Where the small file system cannot be mounted the test is skipped with the reason, not
    // failed.
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    Use("Elchem");
    disk.FillLeaving(4096);
    const std::filesystem::path path = dir / "disk" / "looplog.csv";
    // 4096 - 150 = 3946 characters and the line end make 3947 bytes, which leaves 149 of the 4096
    // free bytes for the loop's lines.
    const std::string earlier = std::string(4096 - 150, '#') + "\n";  // room for two lines
    WriteBytes(path, earlier);
    LoopSettings settings = Polling(2);
    settings.writeFile = 1;
    settings.filePath = path.string();
    poster.Take();
    ASSERT_TRUE(engine.SetCalibrationLoop(settings));
    // Six notifications go well past the two lines that fit, so the loop has met the full disk and
    // carried on.
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 6));
    {
        auto engineData = engine.Data();
        EXPECT_TRUE(engineData->loopFileStopped);
        EXPECT_EQ(engineData->loopFileError, ENOSPC);
        // The engine clears the flag in its own settings, so later points no longer go to the
        // file.
        EXPECT_EQ(engineData->loopSettings.writeFile, 0);
    }
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);
    ASSERT_TRUE(engine.SetCalibrationLoop(LoopSettings{}));

    const std::string text = ReadBytes(path);
    // The loop appends: what the file held before must still be there, and the lines after it are
    // the loop's.
    ASSERT_TRUE(text.starts_with(earlier));
    std::istringstream lines(text.substr(earlier.size()));
    size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_EQ(std::ranges::count(line, ';'), 30) << line;
    }
    EXPECT_GE(count, 1U);
    // A line that fitted only in part must not remain, so the file ends on a complete one.
    EXPECT_TRUE(text.ends_with("\n"));
    // The file is closed: another writer may take it.
    int error = 0;
    std::FILE* other = OpenLockedFile(path.string(), LockedFileStart::Append, error);
    EXPECT_NE(other, nullptr) << error;
    if (other != nullptr) {
        std::fclose(other);
    }
}

// The graphs show the loop's own points from its start on, none of the poll before it.
TEST_P(SensorServicesTest, LoopStartsWithAnEmptyHistory) {
    Use("Elchem");
    poster.Take();
    ASSERT_TRUE(engine.StartMeasurements());
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 3));
    std::vector<SensorCalibrationLoopMeasurementsPoint> points;
    // The poll fills the same history that the loop uses; without points here the check below
    // would prove nothing.
    ASSERT_GT(engine.CopyLoopMeasurements(kMaxLoopPoints, points), 0u);

    poster.Take();
    ASSERT_TRUE(engine.SetCalibrationLoop(Polling(2)));
    ASSERT_TRUE(poster.WaitFor(MSG_MEASUREMENTS, 3));
    engine.CopyLoopMeasurements(kMaxLoopPoints, points);
    for (const auto& point : points) {
        EXPECT_EQ(point.valid[20], 0);  // a reading of the instrument's first channel
    }
    EXPECT_TRUE(engine.SetCalibrationLoop(LoopSettings{}));
}

// Reads one setting per case from a sensor type that has it. Since each setting lives in its own
// field of the sensor data, every case brings its own check.
TEST_P(SensorServicesTest, InternalSettingsReadByIndex) {
    const struct {
        const char* type;
        int32_t index;
        std::function<bool(const SensorData&)> filled;
    } cases[] = {
        {"Elchem", 4, [](const SensorData& d) { return d.AV.valid && d.AV.texts[0] == "1"; }},
        {"Elchem", 16,
         [](const SensorData& d) { return d.K.valid[4] && d.K.texts[1] == "0.0012"; }},
        {"Semi", 29, [](const SensorData& d) { return d.PI.valid && d.PI.texts[2] == "0.1"; }},
        {"Semi", 32, [](const SensorData& d) { return d.R0.texts[0] == "12.50"; }},
        {"TcatPWR", 34, [](const SensorData& d) { return d.R0.texts[2] == "10.40"; }},
        {"TcatPWR", 35, [](const SensorData& d) { return d.CP.valid && d.CP.texts[3] == "450"; }},
        {"OptoMIP", 36, [](const SensorData& d) { return d.LE.valid != 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.index);
        Use(c.type);
        RunAndStop([&] { return engine.ReadInternalSettings(c.index); });
        EXPECT_EQ(engine.LinkStateNow(), Ready);
        EXPECT_TRUE(c.filled(SensorSnapshot()));
    }
}

// Writes by kind and compares with what the sensor stored. Kinds are not the read indexes: the
// setting read by index 4 is written by kind 5.
TEST_P(SensorServicesTest, InternalSettingsWrittenByKind) {
    const struct {
        const char* type;
        // A kind and up to five texts, unused ones empty. Kind 17 spreads its texts over members 0
        // to 4, so the fourth text, 0.3, lands in K3. Kind 30 joins three texts with commas, and
        // kind 38 sends 4.44 with one decimal as 4.4.
        InternalWriteRequest request;
        const char* mnemonic;
        const char* stored;
    } cases[] = {
        {"Elchem", {5, "2", "", "", "", ""}, "AV", "2"},
        {"Elchem", {17, "1.5", "0.1", "0.2", "0.3", "0.4"}, "K3", "0.3"},
        {"Semi", {30, "3.0", "0.6", "0.2", "", ""}, "PI", "3.0,0.6,0.2"},
        {"Semi", {34, "1", "2", "3", "4", ""}, "LP", "1,2,3,4"},
        {"OptoMIP", {38, "4.44", "", "", "", ""}, "LE", "4.4"},
        {"TcatBrdg", {19, "7", "", "", "", ""}, "BB", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mnemonic);
        Use(c.type);
        RunAndStop([&] { return engine.WriteInternalSettings(c.request); });
        EXPECT_EQ(engine.LinkStateNow(), Ready);
        EXPECT_EQ(SimValue(c.mnemonic), c.stored);
    }
    // Taken after the last case, so it shows that a write also fills the engine's copy.
    const SensorData data = SensorSnapshot();
    EXPECT_EQ(data.BB.valid, 1);
    EXPECT_EQ(data.BB.texts[0], "7");
}

// The factor goes out in the sensor's number form; a text that is no number never goes out
// as 0.0.
TEST_P(SensorServicesTest, ExplosiveLimitFactorThatIsNoNumberIsNotSent) {
    Use("OptoMIP");
    const std::string before = SimValue("LE");
    RunAndStop([&] {
        return engine.WriteInternalSettings({kLowerExplosiveLimitKind, "abc", "", "", "", ""});
    });
    EXPECT_EQ(SimValue("LE"), before);
    // The engine's copy must stay unmarked too, or a view would show a factor the sensor does not
    // have.
    EXPECT_EQ(SensorSnapshot().LE.valid, 0);
}

TEST_P(SensorServicesTest, HeaterResistanceCalibrationFillsTheFirstTwoFields) {
    Use("Semi");
    RunAndStop([&] { return engine.WriteInternalSettings({33, "20", "", "", "", ""}); });
    const SensorData data = SensorSnapshot();
    EXPECT_EQ(data.R0.valid, 1);
    EXPECT_FALSE(data.R0.texts[0].empty());
    EXPECT_FALSE(data.R0.texts[1].empty());
    // The calibration answers with two results; the third field belongs to a different reading and
    // must not be filled by it.
    EXPECT_TRUE(data.R0.texts[2].empty());
    EXPECT_EQ(SimValue("R0"), data.R0.texts[0]);
}

TEST_P(SensorServicesTest, HeaterLogRecordsLinesUntilStopped) {
    Use("Semi");
    ASSERT_TRUE(engine.StartIntlog());
    ASSERT_TRUE(poster.WaitFor(MSG_INTLOG, 4));  // the start, then three records
    engine.StopCurrent();
    SensorIntlog log;
    // The first argument is the number of records to skip. With three records, skipping 1 copies
    // 2, and skipping 2 + 1 = 3 further down finds none left.
    const size_t copied = engine.CopyIntlog(1, log);
    ASSERT_GE(copied, 2u);
    EXPECT_EQ(log.size(), copied);
    EXPECT_FALSE(log[0].texts[0].empty());
    EXPECT_EQ(engine.CopyIntlog(copied + 1, log), 0u);
}

// The log has to end by itself when the sensor answers a record request with an error: no stop
// request is made, and the link must be ready again.
TEST_P(SensorServicesTest, HeaterLogEndsOnAnErrorAnswer) {
    Use("Semi");
    instrument->Override("@WCL1", "@ERL1");
    poster.Take();
    ASSERT_TRUE(engine.StartIntlog());
    ASSERT_TRUE(poster.WaitFor(MSG_LINK_STATE));
    // Waits for the worker to be done before the link state and the log are looked at.
    engine.StopWorker();
    EXPECT_EQ(engine.LinkStateNow(), Ready);
    SensorIntlog log;
    EXPECT_EQ(engine.CopyIntlog(0, log), 0u);
}

// A new heater log begins only with what the sensor took: the set point written, the log
// start accepted. Another channel's settings read leaves no log of the previous sensor.
TEST_P(SensorServicesTest, OnlyATakenStartOrAnotherSensorEmptiesTheHeaterLog) {
    const struct {
        const char* name;
        const char* refused;  // the command the sensor refuses; nullptr: none
        std::function<bool()> request;
        bool emptied;
        // The outcome kept after the request. Of these cases only the accepted log start sets it;
        // a set point that was written leaves it false.
        bool accepted;
    } cases[] = {
        {"set point", nullptr,
         [&] {
             return engine.WriteInternalSettings({23, "400", "", "", "", ""});
         },
         true, false},
        {"set point refused", "@WCTG",
         [&] {
             return engine.WriteInternalSettings({23, "400", "", "", "", ""});
         },
         false, false},
        {"log start", nullptr,
         [&] {
             return engine.WriteInternalSettings({37, "0", "1", "", "", ""});
         },
         true, true},
        {"log start refused", "@WCLS",
         [&] {
             return engine.WriteInternalSettings({37, "0", "1", "", "", ""});
         },
         false, false},
        {"same sensor's settings", nullptr, [&] { return engine.ReadSensorSettings(1); }, false,
         false},
        {"another sensor's settings", nullptr, [&] { return engine.ReadSensorSettings(0); }, true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Use("TcatPWR");
        ASSERT_TRUE(engine.StartIntlog());
        ASSERT_TRUE(poster.WaitFor(MSG_INTLOG, 3));
        engine.StopCurrent();
        SensorIntlog log;
        const size_t recorded = engine.CopyIntlog(0, log);
        ASSERT_GT(recorded, 0u);
        if (c.refused != nullptr) {
            // Skips the first three characters of the command to build the matching refusal:
            // "@WCTG" gives "TG" and the answer "@ERTG 1,".
            instrument->Override(c.refused, "@ER" + std::string(c.refused + 3) + " 1,");
        }
        RunAndStop(c.request);
        log.clear();
        // A log that is kept must hold exactly as many records as before the request, not merely
        // some.
        EXPECT_EQ(engine.CopyIntlog(0, log), c.emptied ? 0u : recorded);
        auto engineData = engine.Data();
        EXPECT_EQ(engineData->commandAccepted, c.accepted);
    }
}

TEST_P(SensorServicesTest, TerminalLogsEveryCommandAnsweredOrNot) {
    Use("Elchem");
    RunAndStop([&] { return engine.SendTerminalCommand(1, "@RRIS"); });
    // A command the sensor does not know gets no answer, yet it must be logged, with an empty
    // answer text.
    RunAndStop([&] { return engine.SendTerminalCommand(1, "@XXYY 1"); });
    SensorTerminalLog log;
    engine.CopyTerminalLog(log);
    ASSERT_EQ(log.size(), 3u);  // after the one that chose the channel
    EXPECT_EQ(log[1].sent, "@RRIS");
    EXPECT_EQ(log[1].answer, "@RAIS " + SimValue("IS"));
    EXPECT_EQ(log[2].sent, "@XXYY 1");
    EXPECT_TRUE(log[2].answer.empty());
    const auto all = poster.Take();
    // The notification carries the number of entries in the log, 3 after the third command.
    EXPECT_NE(std::ranges::find(all, RecordingPoster::Posted{kWindow, MSG_TERMINAL, 3, 0}),
              all.end());
}

TEST_P(SensorServicesTest, FactorySettingsSaveAndLoad) {
    Use("Elchem");
    RunAndStop([&] { return engine.WriteInternalSettings({5, "4", "", "", "", ""}); });
    RunAndStop([&] { return engine.FactorySave(1); });
    RunAndStop([&] { return engine.WriteInternalSettings({5, "7", "", "", "", ""}); });
    // Makes sure the saved 4 has really been replaced; otherwise the load would have nothing to
    // bring back.
    ASSERT_EQ(SimValue("AV"), "7");
    RunAndStop([&] { return engine.FactoryLoad(1); });
    EXPECT_EQ(SimValue("AV"), "4");
    {
        auto engineData = engine.Data();
        EXPECT_TRUE(engineData->commandAccepted);
    }
    // The sensor refuses: nothing tells it but the outcome kept for the view.
    instrument->Override("@CSMC", "@ERMC 1,");
    // The outcome was true after the load, so the false below shows that a refused save overwrites
    // it.
    RunAndStop([&] { return engine.FactorySave(1); });
    auto engineData = engine.Data();
    EXPECT_FALSE(engineData->commandAccepted);
}

// The parameter reaches the tests through Use, which passes it on as the choice of link: false is
// TCP, true is serial.
INSTANTIATE_TEST_SUITE_P(Links, SensorServicesTest, ::testing::Values(false, true),
                         [](const auto& link) { return link.param ? "Serial" : "Tcp"; });

// A terminal command notifies once more after it has reported its end; an engine that goes
// right then still lets its worker finish first (ThreadSanitizer sees the join).
TEST(SensorServicesLifetime, EngineMayGoAsSoonAsTheRequestHasEnded) {
    // The instrument, the poster and the log are declared outside the inner block, so they outlive
    // the engine and its worker, which may still post a message while the engine is being
    // destroyed.
    SimInstrument instrument;
    RecordingPoster poster;
    SensorTerminalLog log;
    {
        Engine engine(poster);
        instrument.Attach(engine, false);
        engine.Register(1, MSG_LINK_STATE);
        engine.Register(1, MSG_TERMINAL);
        ASSERT_TRUE(engine.SendTerminalCommand(0, "@RRKS"));
        // Waits for the link message alone. Neither the terminal message nor a stop of the worker
        // is awaited, so the engine may be destroyed while the worker is still finishing.
        ASSERT_TRUE(poster.WaitFor(MSG_LINK_STATE));
        engine.CheckCompletion();
        EXPECT_EQ(engine.engineState, EngineState::Idle);
        engine.CopyTerminalLog(log);
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].answer, "@RAKS Elchem");
}

}  // namespace
