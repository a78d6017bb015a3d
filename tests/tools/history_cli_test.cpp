// tarvik-cli records its writes, calibration steps and journal reads in the service history,
// and lists them with history; against the simulated instrument, each test on a history file
// of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/sim/child_process.h"
#include "tests/temp_dir.h"
#include "tests/tools/served_instrument.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::vector<std::string> Args(const std::filesystem::path& history,
                              const std::vector<std::string>& link,
                              const std::vector<std::string>& command) {
    std::vector<std::string> args = {TARVIK_CLI_PATH, "--history", history.string()};
    args.insert(args.end(), link.begin(), link.end());
    args.insert(args.end(), kQuick.begin(), kQuick.end());
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

RunResult RunWith(const std::filesystem::path& history, const std::vector<std::string>& link,
                  const std::vector<std::string>& command) {
    return RunToEnd(Args(history, link, command), kLimit);
}

RunResult History(const std::filesystem::path& history, const std::vector<std::string>& command) {
    return RunWith(history, {}, command);
}

// The instrument times of the records history journal lists, in its order.
std::vector<int64_t> RecordTimes(const std::string& output) {
    std::vector<int64_t> times;
    const std::string key = R"({"time":)";
    for (size_t at = output.find(key); at != std::string::npos; at = output.find(key, at + 1)) {
        times.push_back(std::stoll(output.substr(at + key.size(), 12)));
    }
    return times;
}

TEST(TarvikCliHistory, WritesAreRecordedWithTheirOldAndNewValuesAndResults) {
    TempDir dir;
    const auto file = dir / "history.sqlite";
    {
        ServedInstrument sim;
        const auto link = sim.Link(false);
        EXPECT_EQ(RunWith(file, link, {"write-device", "standard-period=20"}).status, 0);
        EXPECT_EQ(RunWith(file, link, {"write-sensor", "3", "upper-limit=80"}).status, 0);
    }
    {
        // The sensors hold other access codes: the write and the calibration are refused.
        sim::SimOptions options;
        options.manufacturerCode = "11110000";
        options.calibrationCode = "111000";
        ServedInstrument sim(options);
        const auto link = sim.Link(false);
        EXPECT_EQ(RunWith(file, link, {"write-sensor", "1", "upper-limit=50"}).status, 1);
        EXPECT_EQ(RunWith(file, link, {"write-internal", "1", "3", "12,5"}).status, 1);
    }
    const RunResult changes = History(file, {"history", "changes", "--serial", "TM240017"});
    EXPECT_EQ(changes.status, 0) << changes.output;
    const std::string& out = changes.output;
    EXPECT_TRUE(Contains(
        out, R"("channel":null,"item":"standard-period","old":"10","new":"20","result":"written")"))
        << out;
    EXPECT_TRUE(
        Contains(out, R"("channel":3,"item":"CH","old":"100.0","new":"80.0","result":"written")"))
        << out;
    EXPECT_TRUE(Contains(out, R"("channel":1,"item":"CH",)")) << out;
    EXPECT_TRUE(Contains(
        out,
        R"("new":"50.0","result":"failed","source":"tarvik-cli write-sensor 1 upper-limit=50")"))
        << out;
    const RunResult calibrations = History(file, {"history", "calibrations"});
    EXPECT_TRUE(
        Contains(calibrations.output, R"("channel":1,"sensorType":"Elchem","sensorSerial":)"))
        << calibrations.output;
    EXPECT_TRUE(Contains(calibrations.output, R"("point":"C1","value":"12.5","result":"failed")"))
        << calibrations.output;
    const RunResult instruments = History(file, {"history", "instruments"});
    EXPECT_TRUE(Contains(instruments.output, R"("serial":"TM240017",)")) << instruments.output;
    EXPECT_TRUE(Contains(instruments.output, R"("changes":3,"calibrations":1})"))
        << instruments.output;
    EXPECT_EQ(
        Count(History(file, {"history", "changes", "--since", "2000-01-01"}).output, R"("item":)"),
        3U);
    EXPECT_EQ(
        Count(History(file, {"history", "changes", "--since", "2999-01-01"}).output, R"("item":)"),
        0U);
}

// The event ring read with 49 records, then with 59 (ten newer ones), then again: the archive
// holds all 59, each once, newest first. (The simulated ring keeps its oldest record at a
// fixed time, so a ring that moved on and lost its oldest records is the store's test.)
TEST(TarvikCliHistory, AJournalReadAgainAddsOnlyItsNewRecords) {
    TempDir dir;
    const auto file = dir / "history.sqlite";
    struct Read {
        sim::JournalFill ring;
        const char* archived;
    };
    const Read reads[] = {{{50, 70}, R"("archived":49)"},
                          {{60, 90}, R"("archived":10)"},
                          {{60, 90}, R"("archived":0)"}};
    for (const auto& [ring, archived] : reads) {
        sim::SimOptions options;
        options.journals[0] = ring;
        ServedInstrument sim(options);
        const RunResult read = RunWith(file, sim.Link(false), {"read-journal", "events"});
        EXPECT_EQ(read.status, 0) << read.output;
        EXPECT_TRUE(Contains(read.output, archived)) << read.output;
    }
    const auto csv = dir / "evjournal.csv";
    const RunResult archive = History(
        file, {"history", "journal", "events", "--serial", "TM240017", "--csv", csv.string()});
    EXPECT_EQ(archive.status, 0) << archive.output;
    const std::vector<int64_t> times = RecordTimes(archive.output);
    ASSERT_EQ(times.size(), 59U) << archive.output;
    EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend()));
    EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end());
    EXPECT_TRUE(Contains(ReadBytes(csv), "\xEF\xBB\xBF")) << "the journals' CSV file";
}

// Two clients writing to the same history at the same time: both writes are kept.
TEST(TarvikCliHistory, TwoClientsRecordingAtOnceLoseNothing) {
    TempDir dir;
    const auto file = dir / "history.sqlite";
    ServedInstrument first;
    ServedInstrument second;
    ChildProcess a;
    ChildProcess b;
    ASSERT_TRUE(a.Start(Args(file, first.Link(false), {"read-journal", "events"})));
    ASSERT_TRUE(b.Start(Args(file, second.Link(true), {"write-device", "standard-period=30"})));
    a.ReadToEnd(kLimit);
    b.ReadToEnd(kLimit);
    EXPECT_EQ(a.Wait(kLimit), 0);
    EXPECT_EQ(b.Wait(kLimit), 0);
    const RunResult changes = History(file, {"history", "changes"});
    EXPECT_TRUE(Contains(changes.output, R"("item":"standard-period","old":"10","new":"30")"))
        << changes.output;
    const RunResult events =
        History(file, {"history", "journal", "events", "--serial", "TM240017"});
    EXPECT_EQ(RecordTimes(events.output).size(), 120U) << "the demo's event ring, all read";
}

// A profile applied to one instrument, and through fleet to another, leaves the items it wrote
// in the history like any other write, under the command that wrote them.
TEST(TarvikCliHistory, AnAppliedProfileIsRecordedAlsoThroughFleet) {
    TempDir dir;
    const auto file = dir / "history.sqlite";
    const std::string profile = (dir / "profile.ini").string();
    {
        ServedInstrument from;
        const auto link = from.Link(false);
        ASSERT_EQ(RunWith(file, link, {"write-device", "standard-period=20"}).status, 0);
        // The demo's sensor 2 holds a threshold above its range, which no profile may carry:
        // its range goes up first, and the profile holds that sensor only.
        ASSERT_EQ(RunWith(file, link, {"write-sensor", "2", "manufacturer=Acme", "upper-limit=80"})
                      .status,
                  0);
        ASSERT_EQ(RunWith(file, link, {"save-profile", profile, "--sensors", "2"}).status, 0);
    }
    ServedInstrument single;
    ServedInstrument fleet;
    const RunResult applied = RunWith(file, single.Link(false), {"apply-profile", profile});
    EXPECT_EQ(applied.status, 0) << applied.output;
    const std::string targets = (dir / "site.txt").string();
    WriteBytes(targets, "tcp " + fleet.Link(false)[1] + "\n");
    const RunResult run = RunWith(file, {}, {"fleet", targets, "apply-profile", profile});
    EXPECT_EQ(run.status, 0) << run.output;

    const std::string out = History(file, {"history", "changes"}).output;
    const std::string source = R"(","source":"tarvik-cli apply-profile )" + profile + "\"";
    EXPECT_EQ(Count(out, R"("channel":null,"item":"standard-period","old":"10","new":"20",)"
                         R"("result":"written)" +
                             source),
              2U)
        << out;
    EXPECT_EQ(Count(out, R"("channel":2,"item":"IM","old":"Tarvik","new":"Acme",)"
                         R"("result":"written)" +
                             source),
              2U)
        << out;
}

// A history that cannot be written leaves the command working and says so in its JSON;
// --no-history records nothing at all.
TEST(TarvikCliHistory, WorksOnWithoutAHistoryAndSaysSo) {
    TempDir dir;
    WriteBytes(dir / "a-file", "not a folder");
    ServedInstrument sim;
    const auto link = sim.Link(false);
    const RunResult off =
        RunWith(dir / "a-file" / "history.sqlite", link, {"write-device", "standard-period=15"});
    EXPECT_EQ(off.status, 0) << off.output;
    EXPECT_TRUE(Contains(
        off.output,
        R"("history":{"recording":false,"message":"История обслуживания не ведется: файл недоступен для записи"}})"))
        << off.output;

    std::vector<std::string> args = {TARVIK_CLI_PATH, "--no-history", "--history",
                                     (dir / "none.sqlite").string()};
    args.insert(args.end(), link.begin(), link.end());
    args.insert(args.end(), {"write-device", "standard-period=10"});
    const RunResult none = RunToEnd(args, kLimit);
    EXPECT_EQ(none.status, 0) << none.output;
    EXPECT_FALSE(Contains(none.output, "history")) << none.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "none.sqlite"));
}

}  // namespace
