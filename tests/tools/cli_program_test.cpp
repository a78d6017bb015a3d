// tarvik-cli as a program, run as a child against the simulated instrument served in this
// process over loopback TCP and a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "device/device_data.h"
#include "device/raw_bytes.h"
#include "sim/journal_records.h"
#include "tests/sim/child_process.h"
#include "tests/temp_dir.h"
#include "tests/tools/served_instrument.h"
#include "tools/cli_options.h"

namespace {

// Runs one read over TCP and then over the pseudo-terminal, with a new instrument for each, and
// expects the same fragments of JSON from both. Fragments are searched for instead of comparing
// the whole output, so a new field elsewhere does not break the test.
TEST(TarvikCli, ReadsTheDeviceOverBothLinks) {
    for (const bool serial : {false, true}) {
        ServedInstrument sim;
        const auto link = sim.Link(serial);
        // With no link words the client would only print its usage and exit with 2, which would
        // hide the real cause, so the test stops here.
        ASSERT_FALSE(link.empty());
        const RunResult run = RunCli(link, {"read-device"});
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string& out = run.output;
        EXPECT_TRUE(Contains(out, R"("finished":true)")) << out;
        EXPECT_TRUE(Contains(out, R"("versionText":{"valid":true,"value":"TM-2.01.05"})")) << out;
        EXPECT_TRUE(Contains(out, R"("serialNumber":{"valid":true,"value":"TM240017"})")) << out;
        EXPECT_TRUE(Contains(out, R"("unitAddress":{"valid":true,"value":1})")) << out;
        // The raw string needs the delimiter j because the name ends in a bracket followed by a
        // quote, and a plain raw string would end right there.
        const std::string word3 =
            R"j({"word":3,"key":"standard-period","name":"Стандартный период опроса (сек)","value":10})j";
        EXPECT_TRUE(Contains(out, word3)) << out;
        EXPECT_TRUE(Contains(out, R"("journalDescriptors":{"valid":true,"value":[)")) << out;
        // Measurements are not part of a device read: shown as not read, with no values.
        EXPECT_TRUE(Contains(out, R"("channelValues":{"valid":false,"value":null})")) << out;
    }
}

// Writes four items in one command and then asks the simulated registers, so the client's report
// and the instrument's real state are checked apart. The standard period is a word of the device
// block, which is why the status speaks of deviceBlock and not of the period.
TEST(TarvikCli, WritesTheDeviceItemsAndBlockWords) {
    ServedInstrument sim;
    const RunResult run =
        RunCli(sim.Link(true), {"write-device", "serial=NEW00042", "standard-period=20",
                                "address=7", "verification-date=01.06.2025"});
    EXPECT_EQ(run.status, 0) << run.output;
    // The lock has a status of its own although no item asked for it: a write has to unlock the
    // instrument first, and locking it again can fail by itself. Compared as one string, the
    // object also shows that nothing else was reported as written.
    EXPECT_TRUE(Contains(
        run.output,
        R"("writeStatus":{"address":"written","verificationDate":"written","serial":"written","deviceBlock":"written","lock":"written"})"))
        << run.output;
    EXPECT_EQ(sim.Registers().SerialNumber(), "NEW00042");
    // 1748736000 is 20240 days of 86400 seconds, which is midnight UTC on 1 June 2025.
    EXPECT_EQ(sim.Registers().VerificationDate(), 1748736000U);
    const RawBlock block = sim.Registers().DeviceBlock();
    EXPECT_EQ(DeviceBlockWord(block, kStandardPeriodWord), 20U);
    EXPECT_EQ(DeviceBlockWord(block, kEconomyPeriodWord), 60U);  // not named: kept
    // The device block carries a unit address too. The instrument must answer to 7 in the end,
    // though the block was written by the same command.
    EXPECT_EQ(sim.Registers().Unit(), 7);
    EXPECT_TRUE(sim.Registers().ClearedMasks().empty());  // no journal clear asked for
}

// A refused clear and an unconfirmed lock fail the command and are named in its output.
TEST(TarvikCli, DeviceWriteReportsARefusedClearAndAnUnconfirmedLock) {
    const struct {
        uint16_t refused;  // the register whose next write the instrument refuses
        int after;         // writes to it that pass first
        const char* statuses;
        const char* message;
    } cases[] = {
        {0x3202, 0, R"("journalClear":"failed","lock":"written")",
         "Журналы не очищены: прибор не принял команду очистки."},
        {0x090E, 1, R"("journalClear":"written","lock":"failed")",
         "прибор, возможно, остался открытым для записи"},
    };
    for (const auto& c : cases) {
        ServedInstrument sim;
        // One exception answer, aimed at one register. Writes to 0x3202 clear journals, so the
        // first of them is refused. Register 0x090E takes the unlock and later the lock, so after
        // = 1 lets the unlock pass and hits the lock.
        sim::Fault refusal = sim::Fault::Of(sim::FaultKind::Exception, 1, 4);
        refusal.firstRegister = c.refused;
        refusal.after = c.after;
        sim.Server().Faults().Inject(refusal);
        const RunResult run =
            RunCli(sim.Link(false), {"write-device", "serial=NEW00042", "clear-journals=1"});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(Contains(run.output, c.statuses)) << run.output;
        EXPECT_TRUE(Contains(run.output, c.message)) << run.output;
        // The serial number arrives in both cases: a failed clear or lock makes the command fail,
        // but it neither prevents nor undoes the other writes.
        EXPECT_EQ(sim.Registers().SerialNumber(), "NEW00042");
    }
}

TEST(TarvikCli, PollsMeasurementCycles) {
    ServedInstrument sim;
    const RunResult run = RunCli(sim.Link(false), {"poll", "2"});
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    size_t cycles = 0;
    // Counts the cycles by the text each one opens with. The search goes on from at + 1, so it
    // finds the next match and not the same one again, and npos ends the loop.
    for (size_t at = out.find(R"({"environment":{"valid":true)"); at != std::string::npos;
         at = out.find(R"({"environment":{"valid":true)", at + 1)) {
        ++cycles;
    }
    EXPECT_EQ(cycles, 2U) << out;  // each cycle opens with its environment
    // The demo's faulty and switched-off channels have no value.
    EXPECT_TRUE(Contains(out, R"("channelStatus":{"valid":true,"value":[)")) << out;
    EXPECT_TRUE(Contains(out, R"(,null,null,)")) << out;
    EXPECT_TRUE(Contains(out, R"("finished":true)")) << out;
}

// Splits text into lines without their line ends. When find gives npos, std::min turns it into the
// text's size, so a last line with no newline is still returned. A closing newline adds no empty
// line: "a\nb" and "a\nb\n" both give a and b, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0, end = 0; at < text.size(); at = end + 1) {
        end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

// With --jsonl the output consists of cycle lines alone, three for three cycles, with no closing
// line after them. The monitoring file is read after the client has ended, so what is checked is
// its last rewrite.
TEST(TarvikCli, PollPrintsAJsonLinePerCycleAndRewritesTheMonitoringFile) {
    ServedInstrument sim;
    TempDir dir;
    const auto file = dir / "tarvik.prom";
    const RunResult run =
        RunCli(sim.Link(false), {"poll", "3", "--jsonl", "--prometheus", file.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_EQ(lines.size(), 3U) << run.output;
    for (size_t n = 0; n < lines.size(); ++n) {
        // Cycles are numbered from 1 while the lines are indexed from 0, hence n + 1.
        EXPECT_TRUE(lines[n].starts_with(R"({"cycle":)" + std::to_string(n + 1) + ",")) << lines[n];
        EXPECT_TRUE(Contains(lines[n], R"("serial":"TM240017","environment":{"valid":true)"))
            << lines[n];
        EXPECT_TRUE(lines[n].ends_with("}")) << lines[n];
    }
    const std::string text = FileText(file);
    EXPECT_TRUE(Contains(text, "tarvik_up{serial=\"TM240017\"} 1\n")) << text;
    EXPECT_TRUE(Contains(text, "tarvik_channel_reading{serial=\"TM240017\",channel=\"1\"} "))
        << text;
    EXPECT_TRUE(Contains(text, "tarvik_channel_state{serial=\"TM240017\",channel=\"3\"} 2\n"))
        << text;  // the demo's faulty channel
    // Only the file itself is left: each rewrite went through a temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(TarvikCli, PollZeroEndsCleanlyOnAStopSignal) {
    // Each signal gets an instrument and a child of its own, since the child ends in every pass.
    for (const int signal : {SIGINT, SIGTERM}) {
        ServedInstrument sim;
        // The command line is put together by hand because the child has to be signalled while it
        // runs, and RunCli returns only with the finished result.
        std::vector<std::string> args = {TARVIK_CLI_PATH};
        for (const auto& words : {sim.Link(false), kQuick, {"poll", "0", "--jsonl"}}) {
            args.insert(args.end(), words.begin(), words.end());
        }
        ChildProcess cli;
        ASSERT_TRUE(cli.Start(args));
        // Two cycles are awaited before the signal goes out, so the poll is known to be running. A
        // signal sent right after the start could reach a process that is not yet ready to end
        // cleanly.
        for (const char* cycle : {R"({"cycle":1,)", R"({"cycle":2,)"}) {
            const auto line = cli.ReadLine(kLimit);
            ASSERT_TRUE(line.has_value());
            EXPECT_TRUE(line->starts_with(cycle)) << *line;
        }
        ASSERT_TRUE(cli.Signal(signal));
        // Collects what was printed around the stop. Each remaining line must still be a whole
        // cycle object: output cut off by the signal would leave a line without its closing brace.
        const std::string rest = cli.ReadToEnd(kLimit);
        EXPECT_EQ(cli.Wait(kLimit), 0) << signal << rest;
        for (const std::string& line : Lines(rest)) {
            EXPECT_TRUE(line.starts_with(R"({"cycle":)") && line.ends_with("}")) << line;
        }
    }
}

// A poll whose link fails keeps the time of its last good cycle and says the link is down,
// without the readings of that cycle.
TEST(TarvikCli, LostLinkLeavesTheLastGoodTimeWithoutReadings) {
    ServedInstrument sim;
    // The refusal starts with the third read of the environment and lasts, as after = 2 lets two
    // cycles through. That is the number the message names: five cycles were asked for and the
    // link failed after 2.
    sim::Fault refused = sim::Fault::Of(sim::FaultKind::Exception, sim::kUntilCleared, 4);
    refused.firstRegister = 0x1300;  // the environment, read first in each cycle
    refused.after = 2;
    sim.Server().Faults().Inject(refused);
    TempDir dir;
    const auto file = dir / "tarvik.prom";
    const RunResult run = RunCli(sim.Link(false), {"poll", "5", "--prometheus", file.string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(run.output, "the link to the instrument failed after 2 cycles"))
        << run.output;
    const std::string text = FileText(file);
    // The monitoring file is written once more after the failure, with tarvik_up at 0. Had the
    // client simply stopped, the file would still say 1 from the second cycle.
    EXPECT_TRUE(Contains(text, "tarvik_up{serial=\"TM240017\"} 0\n")) << text;
    EXPECT_TRUE(Contains(text, "tarvik_last_good_cycle_timestamp_seconds{serial=\"TM240017\"} "))
        << text;
    // Name prefixes are searched for, so no channel or battery series of whatever kind may be
    // left. Old readings in the file would look like current ones to the monitoring system.
    EXPECT_FALSE(Contains(text, "tarvik_channel_")) << text;
    EXPECT_FALSE(Contains(text, "tarvik_battery_")) << text;
}

// Tells two exit statuses apart. Status 1 is for a command that was accepted but could not finish,
// as with a silent instrument, a wrong code or an absent port. Status 2 is for a command line that
// was refused. The inner blocks end one instrument before the next is made.
TEST(TarvikCli, ExitsUnfinishedOnLinkFaultsAndRefusals) {
    {
        ServedInstrument silent;
        silent.Server().Faults().Inject(sim::Fault::Of(sim::FaultKind::NoAnswer));
        const RunResult run = RunCli(silent.Link(true), {"read-device"});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(Contains(run.output, R"("versionText":{"valid":false,"value":null})"))
            << run.output;
    }
    {
        ServedInstrument locked;
        const auto link = locked.Link(false);
        std::vector<std::string> args = link;
        // With a wrong device code the instrument stays locked, so the write must fail and the
        // serial number must remain the one the simulation starts with.
        args.insert(args.end(), {"--device-code", "Wxyz0000"});
        const RunResult run = RunCli(args, {"write-device", "serial=X1"});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(locked.Registers().SerialNumber(), "TM240017");
    }
    const RunResult noPort = RunCli({"--serial", "/nonexistent/tty"}, {"read-device"});
    EXPECT_EQ(noPort.status, 1) << noPort.output;
    EXPECT_TRUE(Contains(noPort.output, R"("finished":false)")) << noPort.output;
    EXPECT_TRUE(Contains(noPort.output, "/nonexistent/tty does not exist")) << noPort.output;
    // A name under by-id spells out the adapter. The message must give it back in readable form,
    // with blanks for the underscores and without the usb- prefix and the -if00-port0 ending, so
    // the user knows which adapter to look for.
    const RunResult unplugged =
        RunCli({"--serial", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0"},
               {"poll", "1"});
    EXPECT_EQ(unplugged.status, 1) << unplugged.output;
    EXPECT_TRUE(
        Contains(unplugged.output, "is the adapter FTDI FT232R USB UART A10K1234 plugged in?"))
        << unplugged.output;
    // RunToEnd starts the program directly because RunCli is given a link, and the absence of a
    // link is what is tested here.
    const RunResult usage = RunToEnd({TARVIK_CLI_PATH, "read-device"}, kLimit);
    EXPECT_EQ(usage.status, 2) << usage.output;
    EXPECT_TRUE(Contains(usage.output, "usage: tarvik-cli")) << usage.output;
}

// The device code may come from a file or the environment, out of the process list: a wrong
// one given either way keeps the instrument locked, where the built-in one opens it.
TEST(TarvikCli, TakesTheDeviceCodeFromAFileOrTheEnvironment) {
    // One instrument serves all three runs, so their order matters. The two wrong codes go first
    // and are checked against the untouched serial number, and the built-in code goes last because
    // it changes that number.
    ServedInstrument locked;
    const auto file =
        std::filesystem::temp_directory_path() / ("tarvik-cli-code-" + std::to_string(getpid()));
    // Saves the code with a Windows line end and runs a write with that file. The stream is a
    // temporary and closes at the end of its statement, so the file is complete before the client
    // starts.
    const auto writeWithCodeFile = [&](const std::string& code) {
        std::ofstream(file) << code << "\r\n";
        std::vector<std::string> args = locked.Link(false);
        args.insert(args.end(), {"--device-code-file", file.string()});
        return RunCli(args, {"write-device", "serial=NEW00042"});
    };
    const RunResult wrongFile = writeWithCodeFile("Wxyz0000");
    EXPECT_EQ(wrongFile.status, 1) << wrongFile.output;
    EXPECT_EQ(locked.Registers().SerialNumber(), "TM240017");

    // The variable is set in this process so that the child inherits it. It is removed straight
    // after the run, before the checks, or the run with the built-in code below would take the
    // wrong code from it.
    setenv(kDeviceCodeVariable, "Wxyz0000", 1);
    const RunResult wrongEnvironment = RunCli(locked.Link(false), {"write-device", "serial=X2"});
    unsetenv(kDeviceCodeVariable);
    EXPECT_EQ(wrongEnvironment.status, 1) << wrongEnvironment.output;
    EXPECT_EQ(locked.Registers().SerialNumber(), "TM240017");

    const RunResult builtIn = RunCli(locked.Link(false), {"write-device", "serial=NEW00042"});
    EXPECT_EQ(builtIn.status, 0) << builtIn.output;
    EXPECT_EQ(locked.Registers().SerialNumber(), "NEW00042");
    std::filesystem::remove(file);
}

TEST(TarvikCli, VersionTextFromTheWireIsEscaped) {
    sim::InstrumentScenario scenario;
    scenario.versionText = std::string("V\"1\\\x01\xFF", 6);
    sim::InstrumentRegisters registers(
        scenario, [] { return 0.0; }, 0);
    sim::ModbusServer server(registers, scenario.unit);
    // Port 0 lets the system pick a free port, so parallel test runs do not collide. The number it
    // picked is read back through tcp.Port() for the client's command line.
    sim::TcpEndpoint tcp(server, 0);
    ASSERT_TRUE(tcp.Start());
    const RunResult run =
        RunCli({"--tcp", "127.0.0.1:" + std::to_string(tcp.Port())}, {"read-device"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(
        Contains(run.output, R"("versionText":{"valid":true,"value":"V\"1\\\u0001\u00FF"})"))
        << run.output;
}

TEST(TarvikCli, TraceRecordsTheCommandChannel) {
    const auto trace = std::filesystem::temp_directory_path() /
                       ("tarvik-cli-trace-" + std::to_string(getpid()) + ".log");
    // A trace left by an earlier process with the same id could satisfy the search below, so it is
    // removed before the run.
    std::filesystem::remove(trace);
    ServedInstrument sim;
    const RunResult run = RunCli(sim.Link(true), {"--trace", trace.string(), "read-device"});
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream in(trace);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A command to the sensor and its answer share one trace line. The trailing 1 is only the
    // beginning of the answer's value, so the rest of it is left open.
    EXPECT_TRUE(Contains(text, "@RRID -> @RAID 1")) << text;
    std::filesystem::remove(trace);
}

}  // namespace

namespace {

TEST(TarvikCli, ReadsAndClearsJournalsOverBothLinks) {
    for (const bool serial : {false, true}) {
        ServedInstrument sim;
        const auto link = sim.Link(serial);
        ASSERT_FALSE(link.empty());
        // The first two descriptors bound the events journal: fill[1] - fill[0] records are held,
        // and the newest has the number fill[1] - 1. They are taken before the client runs,
        // because the clear at the end of the pass changes the journal.
        const std::array<uint32_t, 9> fill = sim.Registers().JournalDescriptors();
        const RunResult events = RunCli(link, {"read-journal", "events"});
        EXPECT_EQ(events.status, 0) << events.output;
        const std::string total = std::to_string(fill[1] - fill[0]);
        EXPECT_TRUE(
            Contains(events.output, R"("status":3,"progress":)" + total + R"(,"total":)" + total))
            << events.output;
        // Newest first: the first record is the newest the instrument holds.
        const std::vector<uint8_t> newest = sim::JournalRecord(sim::Journal::Events, fill[1] - 1);
        // A record starts with its time in four bytes, lowest first. The expected number is taken
        // from the simulated record itself, so the test does not depend on a fixed date.
        const std::string time = std::to_string(LoadLe32(newest, 0));
        EXPECT_TRUE(Contains(events.output, R"("records":[{"time":)" + time + R"(,"timeText":")"))
            << events.output;

        const RunResult clear = RunCli(link, {"clear-journals", "events", "averages"});
        EXPECT_EQ(clear.status, 0) << clear.output;
        EXPECT_NE(clear.output.find("\"locked\":true"), std::string::npos) << clear.output;
        // Both journals go into a single write with two bits set, 1 + 4 = 5. Two clears sent one
        // after the other would leave two masks here.
        EXPECT_EQ(sim.Registers().ClearedMasks(), std::vector<uint16_t>{5});
    }
}

// Fast pacing prints the records standard pacing prints, with the pacing beside them; a link
// that drops to standard pacing says so once and finishes its work.
TEST(TarvikCli, FastPacingReadsTheSameJournalAndSaysWhenItFellBack) {
    for (const bool serial : {false, true}) {
        ServedInstrument sim;
        auto link = sim.Link(serial);
        ASSERT_FALSE(link.empty());
        // The history would tell the second read that it archived nothing new.
        link.push_back("--no-history");
        const RunResult standard = RunCli(link, {"read-journal", "measurements"});
        link.insert(link.end(), {"--pacing", "fast"});
        const RunResult fast = RunCli(link, {"read-journal", "measurements"});
        EXPECT_EQ(fast.status, 0) << fast.output;
        ASSERT_TRUE(standard.output.ends_with("}\n")) << standard.output;
        // The last two characters of the standard output, the closing brace and the line end, are
        // cut off, and the pacing object is added with a brace and a line end of its own. The
        // outputs are thus compared whole, so any difference in the records fails the test.
        EXPECT_EQ(fast.output,
                  standard.output.substr(0, standard.output.size() - 2) +
                      R"(,"pacing":{"chosen":"fast","used":"fast","fellBack":false}})" + "\n");

        // Two requests without an answer are enough to make the client leave fast pacing, which
        // the link words still ask for. The fault is then used up, so the rest of the journal is
        // read and the status is 0.
        sim.Server().Faults().Inject(sim::Fault::Of(sim::FaultKind::NoAnswer, 2));
        const RunResult fellBack = RunCli(link, {"read-journal", "events"});
        EXPECT_EQ(fellBack.status, 0) << fellBack.output;
        EXPECT_TRUE(Contains(fellBack.output,
                             R"("pacing":{"chosen":"fast","used":"standard","fellBack":true,)"
                             R"("message":"Быстрый обмен не удался)"))
            << fellBack.output;
    }
}

// The link fails while the journal is read: the status printed is the read's final one, and
// with no record read the file named keeps what it held.
TEST(TarvikCli, FailedJournalReadPrintsItsFinalStatus) {
    // The refusals last until cleared, so no record arrives at all. Compare the later test of a
    // read cut short, where some records have arrived before the link fails.
    ServedInstrument sim;
    const auto link = sim.Link(false);
    ASSERT_FALSE(link.empty());
    sim.Server().Faults().Inject(
        sim::Fault::Of(sim::FaultKind::Exception, sim::kUntilCleared, 0x0B));
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "kept.csv";
    // The file has to exist before the run: the point is that a failed read does not replace it
    // with an empty one.
    std::ofstream(file, std::ios::binary) << "earlier journal\r\n";
    const RunResult run = RunCli(link, {"read-journal", "measurements", "--csv", file.string()});
    EXPECT_EQ(run.status, 1) << run.output;
    // Status 2 is the failed end of a read, where a journal read to its end gives 3. A status
    // printed too early would be neither.
    EXPECT_TRUE(Contains(run.output, R"("status":2)")) << run.output;
    EXPECT_TRUE(Contains(run.output, R"("records":[],"csv":{"file":")" + file.string() +
                                         R"(","partial":false,"written":false})"))
        << run.output;
    EXPECT_EQ(FileText(file), "earlier journal\r\n");
}

// A refused clear still locks the instrument before the command ends, and the client
// prints the lock's real outcome.
TEST(TarvikCli, ARefusedClearPrintsTheLocksRealOutcome) {
    // The two passes differ only in the lock. The clear is refused in both, so the command fails
    // in both, and what must change is the value of "locked" in the output.
    for (const bool lockAnswered : {true, false}) {
        SCOPED_TRACE(lockAnswered ? "lock answered" : "lock unanswered");
        ServedInstrument sim;
        const auto link = sim.Link(false);
        ASSERT_FALSE(link.empty());
        sim::Fault refusal = sim::Fault::Of(sim::FaultKind::Exception, 1, 4);
        refusal.firstRegister = 0x3202;
        sim.Server().Faults().Inject(refusal);
        if (!lockAnswered) {
            sim::Fault silence = sim::Fault::Of(sim::FaultKind::NoAnswer);
            silence.firstRegister = 0x090E;
            silence.after = 1;  // the unlock passes
            sim.Server().Faults().Inject(silence);
        }
        const RunResult run = RunCli(link, {"clear-journals", "events"});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(Contains(run.output, R"("finished":false)")) << run.output;
        EXPECT_TRUE(Contains(run.output, lockAnswered ? R"("locked":true)" : R"("locked":false)"))
            << run.output;
        // The instrument itself is asked as well. A lock that got no answer was not carried out,
        // so a client that printed "locked":true after merely trying would disagree with the
        // registers.
        EXPECT_EQ(sim.Registers().Unlocked(), !lockAnswered);
        EXPECT_TRUE(sim.Registers().ClearedMasks().empty());
    }
}

// A read cut short by the link is not complete: the client says so and fails, and the part
// it read replaces an existing file only when asked to, in a file whose first line says
// that it is a part.
TEST(TarvikCli, AJournalReadCutShortIsIncompleteAndReplacesAFileOnlyWithPartial) {
    for (const bool partial : {false, true}) {
        SCOPED_TRACE(partial ? "--partial" : "no --partial");
        sim::SimOptions options;
        // Twelve thousand events take many chunks to read, so a link that fails after the first
        // few leaves a part that is neither empty nor whole.
        options.journals[static_cast<size_t>(sim::Journal::Events)] =
            sim::JournalFill{16000, 12000};
        ServedInstrument sim(options);
        const auto link = sim.Link(false);
        ASSERT_FALSE(link.empty());
        sim::Fault loss = sim::Fault::Of(sim::FaultKind::Exception, sim::kUntilCleared, 0x0B);
        loss.after = 12;  // the identification, then a few chunks
        sim.Server().Faults().Inject(loss);
        const std::filesystem::path file =
            std::filesystem::path(testing::TempDir()) / "whole-events.csv";
        std::ofstream(file, std::ios::binary) << "whole journal\r\n";
        std::vector<std::string> command = {"read-journal", "events", "--csv", file.string()};
        if (partial) {
            command.push_back("--partial");
        }
        const RunResult run = RunCli(link, command);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(Contains(run.output, R"("finished":false,"complete":false,"status":2,)"))
            << run.output;
        // How many records arrive before the failure depends on the size of the chunks, so the
        // number is taken from the output instead of being fixed here. The key with its quotes and
        // colon is 11 characters long, and stoi stops at the comma after the digits.
        const size_t at = run.output.find(R"("progress":)");
        ASSERT_NE(at, std::string::npos) << run.output;
        const int read = std::stoi(run.output.substr(at + 11));
        EXPECT_GT(read, 0);
        EXPECT_LT(read, 12000);
        EXPECT_TRUE(Contains(
            run.output, R"("partial":true,"written":)" + std::string(partial ? "true" : "false")))
            << run.output;
        const std::string text = FileText(file);
        if (partial) {
            // The file opens with the UTF-8 byte order mark, and the note that it is a part stands
            // inside the first column's heading. The table thus keeps its two columns, and the
            // count in the note must agree with the progress printed.
            EXPECT_TRUE(
                text.starts_with("\xEF\xBB\xBF"
                                 "Дата/время (Чтение прервано: " +
                                 std::to_string(read) + " из 12 000);Событие\r\n"))
                << text.substr(0, 100);
            // One line for each record read and one for the heading.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), read + 1);
        } else {
            EXPECT_EQ(text, "whole journal\r\n");
        }
    }
}

// An empty journal is read to its end but makes no file, as the page saves none; a file
// that cannot be written is reported and what stood at its name stays.
TEST(TarvikCli, JournalFilesAreWrittenOnlyWithRecordsAndWholly) {
    sim::SimOptions options;
    options.journals[static_cast<size_t>(sim::Journal::Averages)] = sim::JournalFill{64, 0};
    ServedInstrument sim(options);
    const auto link = sim.Link(false);
    ASSERT_FALSE(link.empty());
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "cli-files";
    // Leftovers of an earlier run would upset the count of entries at the end, so the directory is
    // emptied first.
    std::filesystem::remove_all(dir);
    // A directory stands where the file should go. With a file inside, it can neither be opened
    // for writing nor be replaced by renaming a file over it, so the write fails even for a user
    // with full rights.
    std::filesystem::create_directories(dir / "taken.csv");
    std::ofstream(dir / "kept.csv", std::ios::binary) << "earlier journal\r\n";
    std::ofstream(dir / "taken.csv" / "inside.txt", std::ios::binary) << "kept";

    const std::string kept = (dir / "kept.csv").string();
    const RunResult empty = RunCli(link, {"read-journal", "averages", "--csv", kept});
    EXPECT_EQ(empty.status, 0) << empty.output;
    EXPECT_TRUE(Contains(empty.output, R"("status":3,"progress":0,"total":0)")) << empty.output;
    EXPECT_TRUE(Contains(empty.output, R"("written":false)")) << empty.output;
    EXPECT_EQ(FileText(dir / "kept.csv"), "earlier journal\r\n");

    const std::string taken = (dir / "taken.csv").string();
    const RunResult refused = RunCli(link, {"read-journal", "events", "--csv", taken});
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_TRUE(Contains(refused.output, R"("written":false)")) << refused.output;
    EXPECT_EQ(FileText(dir / "taken.csv" / "inside.txt"), "kept");
    // Only kept.csv and taken.csv may remain, so a failed write must not leave a temporary file
    // beside its target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
}

// The records carry the texts of the journal pages; the filter keeps the exceedances.
TEST(TarvikCli, JournalRecordsCarryTheirTexts) {
    ServedInstrument sim;
    const auto link = sim.Link(false);
    const RunResult events = RunCli(link, {"read-journal", "events"});
    EXPECT_EQ(events.status, 0) << events.output;
    EXPECT_TRUE(Contains(events.output, R"("text":"Питание включено")")) << events.output;
    EXPECT_TRUE(Contains(events.output, R"("text":"Выполнена калибровка канала 2 в точке C2, )"
                                        R"(значение 450.000000")"))
        << events.output;

    const RunResult all = RunCli(link, {"read-journal", "measurements"});
    EXPECT_EQ(all.status, 0) << all.output;
    // Channels 6-8 in one record, channels 1-5 in the other.
    EXPECT_TRUE(Contains(all.output, R"("cells":[null,null,null,null,null,")")) << all.output;
    const RunResult marked = RunCli(link, {"read-journal", "measurements", "--only-exceedances"});
    EXPECT_EQ(marked.status, 0) << marked.output;
    EXPECT_TRUE(Contains(marked.output, R"(%НКПР П1")")) << marked.output;
    // Records of channels 6 to 8 begin with five empty cells. None of them may pass the filter,
    // though the full read above has them.
    EXPECT_FALSE(Contains(marked.output, R"("cells":[null,null,null,null,null,")"))
        << marked.output;
    // Size serves as a rough measure: the filtered output must be less than half of the full one,
    // which a filter that dropped just a few records would not reach.
    EXPECT_LT(marked.output.size(), all.output.size() / 2);

    // The journal itself can be read here, but a file that cannot be written still makes the
    // command fail. The error text is the system's own for a missing directory.
    const RunResult unwritable =
        RunCli(link, {"read-journal", "averages", "--csv", "/nonexistent/dir/av.csv"});
    EXPECT_EQ(unwritable.status, 1) << unwritable.output;
    EXPECT_TRUE(Contains(unwritable.output,
                         R"("csv":{"file":"/nonexistent/dir/av.csv","partial":false,)"
                         R"("written":false,"error":"No such file or directory"})"))
        << unwritable.output;

    // A read-only file is kept, and the answer says why.
    TempDir dir;
    const std::filesystem::path kept = dir / "av.csv";
    WriteBytes(kept, "kept");
    // On POSIX a file can be renamed over a read-only one, since only the directory's permissions
    // count for that. The refusal therefore cannot be left to the system, and the text of the
    // error below is not one of the system's messages.
    std::filesystem::permissions(kept, std::filesystem::perms(0444));
    const RunResult readOnly = RunCli(link, {"read-journal", "averages", "--csv", kept.string()});
    EXPECT_EQ(readOnly.status, 1) << readOnly.output;
    EXPECT_TRUE(Contains(readOnly.output, R"("written":false,"error":"read-only file"})"))
        << readOnly.output;
    EXPECT_EQ(ReadBytes(kept), "kept");
}

TEST(TarvikCli, ReadsTheSensorAndTalksToItThroughTheTerminal) {
    ServedInstrument sim;
    const auto link = sim.Link(false);
    const RunResult sensor = RunCli(link, {"read-sensor", "1"});
    EXPECT_EQ(sensor.status, 0) << sensor.output;
    EXPECT_TRUE(Contains(sensor.output, R"("KS":")")) << sensor.output;
    const RunResult terminal = RunCli(link, {"terminal", "1", "@RRKS"});
    EXPECT_EQ(terminal.status, 0) << terminal.output;
    EXPECT_TRUE(Contains(terminal.output, R"("sent":"@RRKS","answer":"@RAKS )")) << terminal.output;
    const RunResult bad = RunCli(link, {"read-sensor", "9"});
    EXPECT_EQ(bad.status, 2) << bad.output;
    // A code typed into the command goes to the sensor but is never printed nor traced, in
    // whatever form the command is typed.
    const auto trace = std::filesystem::temp_directory_path() /
                       ("tarvik-cli-coded-" + std::to_string(getpid()) + ".log");
    std::vector<std::string> traced = link;
    traced.insert(traced.end(), {"--trace", trace.string()});
    // The spellings vary the leading @, the case of the letters, the blank before the code and the
    // value after it. Eight stars replace a code of four characters, so its length does not show
    // either, while the rest of the command is printed as typed.
    const std::pair<std::string, std::string> spellings[] = {
        {"@WCAV 7531,1", R"("sent":"@WCAV ********,1")"},
        {"WCAV 7531,1", R"("sent":"WCAV ********,1")"},
        {"wcav7531,1", R"("sent":"wcav********,1")"},
        {"@wc 7531", R"("sent":"@wc ********")"},
    };
    for (const auto& [typed, shown] : spellings) {
        const RunResult coded = RunCli(traced, {"terminal", "1", typed});
        EXPECT_TRUE(Contains(coded.output, shown)) << coded.output;
        EXPECT_FALSE(Contains(coded.output, "7531")) << coded.output;
        const std::string traceText = FileText(trace);
        // The stars must be in the trace as well. Without this check an empty or missing trace
        // would pass the next one, which only asks that the code is absent.
        EXPECT_TRUE(Contains(traceText, "********")) << typed << ": " << traceText;
        EXPECT_FALSE(Contains(traceText, "7531")) << typed << ": " << traceText;
    }
    std::filesystem::remove(trace);
}

// A value that is no number of its field, or a terminal text that is not one line of the
// sensor's, is refused before the link is even opened: the trace stays empty.
TEST(TarvikCli, RefusedValuesExitTwoAndSendNothing) {
    // Makes a text that is almost twice as long in bytes as in characters, so a limit counted in
    // characters could let it through although it is too long in bytes.
    std::string tooLong = "@";
    for (int k = 0; k < 127; ++k) {
        tooLong += "Ж";  // two bytes each: 255 bytes, 128 characters
    }
    // Besides malformed numbers the rows hold values out of range, too many digits after the
    // point, a lower limit above the upper one in the same command, and texts with a line end
    // inside. Such a line end would make the sensor's line carry a second command of its own.
    const std::vector<std::vector<std::string>> refused = {
        {"write-internal", "1", "1", "abc"},
        {"write-internal", "1", "5", "12,5"},
        {"write-internal", "1", "15", "12,5,1"},
        {"write-internal", "1", "15", "1e3"},
        {"write-internal", "1", "15", ""},
        {"write-internal", "1", "15", "\u0661\u0662"},  // Arabic-Indic digits
        {"write-internal", "4", "30", "0,5", "50"},
        {"write-sensor", "1", "upper-limit=abc"},
        {"write-sensor", "1", "manufacturer=Tarvik\r\n@WCCD 135790,01:01:24"},
        {"write-device", "standard-period=15.6"},
        {"write-device", "address=0x10"},
        {"write-device", "address=300"},
        {"write-device", "unit-address=300"},
        {"write-device", "baud-rate=5"},
        {"write-device", "standard-period=0"},
        {"write-device", "channels=200"},
        {"write-device", "averaging=70000"},
        {"write-device", "brightness=4294967295"},
        {"write-sensor", "1", "upper-limit=1,55"},
        {"write-sensor", "1", "lower-limit=50", "upper-limit=10"},
        {"write-sensor", "1", "lel-factor=0,04"},
        {"calibrate", "1", "c2", "-5"},
        {"write-internal", "1", "38", "inf"},
        {"write-internal", "1", "38", "123456789012345678901234567890123456789012"},
        {"write-internal", "1", "5", "70000"},
        {"write-internal", "1", "5", "-1"},
        {"write-internal", "1", "5", "99999999999999999999"},
        {"write-internal", "1", "5", "007"},
        {"heater-log", "1", "--log", "0x1,0,0,5"},
        {"terminal", "1", "RRID\r\n@WCCD 135790,01:01:24"},
        {"terminal", "1", tooLong},
    };
    ServedInstrument sim;
    const auto link = sim.Link(false);
    const auto trace = std::filesystem::temp_directory_path() /
                       ("tarvik-cli-refused-" + std::to_string(getpid()) + ".log");
    for (const auto& command : refused) {
        // Each command starts without a trace file, so text left by an earlier row cannot be
        // counted against this one.
        std::filesystem::remove(trace);
        std::vector<std::string> args = {"--trace", trace.string()};
        args.insert(args.end(), command.begin(), command.end());
        const RunResult run = RunCli(link, args);
        // Status 2 shows that the command line was refused, and the empty trace below shows that
        // nothing went out. Both are needed, as a status alone could also follow an exchange.
        EXPECT_EQ(run.status, 2) << command[0] << " " << command.back() << run.output;
        EXPECT_EQ(FileText(trace), "") << command[0] << " " << command.back();
    }
    std::filesystem::remove(trace);
    // The refusal names what the value may be.
    EXPECT_TRUE(Contains(RunCli(link, {"write-device", "unit-address=300"}).output,
                         "Допустимо от 1 до 247"));
    EXPECT_TRUE(Contains(RunCli(link, {"write-sensor", "1", "upper-limit=1,55"}).output,
                         "Допустимо знаков после запятой: 1"));
}

// "12,5" as a Russian desktop writes it reaches the sensor as 12.5.
TEST(TarvikCli, TypedNumbersReachTheInstrumentWithAPoint) {
    ServedInstrument sim;
    const auto link = sim.Link(false);
    struct Case {
        std::vector<std::string> command;
        // A function and not a string, because it has to be called after the command has run. A
        // value taken while the table is built would be the one from before the write.
        std::function<std::string()> held;
        std::string expected;
    };
    // The values are typed with a comma or with blanks around them, and the simulated instrument
    // must hold them with a point and no blanks. Item 30 shows why: its three values are joined by
    // commas, so a decimal comma would be taken for one more separator.
    const Case cases[] = {
        {{"write-internal", "1", "3", "12,5"},
         [&] { return sim.Sensors().Value(1, "C1"); },
         "12.5"},
        {{"write-internal", "3", "38", "4,4"}, [&] { return sim.Sensors().Value(3, "LE"); }, "4.4"},
        {{"write-internal", "4", "30", "0,5", "50", " 0 "},
         [&] { return sim.Sensors().Value(4, "PI"); },
         "0.5,50,0"},
        {{"write-sensor", "1", "lower-limit= 2,5 "},
         [&] { return sim.Sensors().Value(1, "CL"); },
         "2.5"},
        {{"write-sensor", "1", "upper-limit=12,5"},
         [&] { return sim.Sensors().Value(1, "CH"); },
         "12.5"},
        {{"write-device", "standard-period= 20 "},
         [&] {
             return std::to_string(
                 DeviceBlockWord(sim.Registers().DeviceBlock(), kStandardPeriodWord));
         },
         "20"},
    };
    for (const Case& c : cases) {
        const RunResult run = RunCli(link, c.command);
        EXPECT_EQ(run.status, 0) << c.command.back() << run.output;
        EXPECT_EQ(c.held(), c.expected) << c.command.back();
    }
}

// The sensors hold other access codes than the tool: each write and calibration is refused.
TEST(TarvikCli, ASensorsRefusalIsNotFinished) {
    sim::SimOptions options;
    options.manufacturerCode = "11110000";
    options.calibrationCode = "111000";
    ServedInstrument sim(options);
    const auto link = sim.Link(false);
    // Read before any command, so the last check can tell that the refused write of 12,5 left the
    // value alone.
    const std::string c1Before = sim.Sensors().Value(1, "C1");
    struct Case {
        std::vector<std::string> command;
        std::string says;
    };
    // The two commands report a refusal in different ways: write-internal answers with
    // "accepted":false for the whole command, while write-sensor names the item that failed. Both
    // must end with status 1.
    const Case cases[] = {
        {{"write-internal", "1", "3", "12,5"}, R"("accepted":false)"},
        {{"write-internal", "1", "5", "1"}, R"("accepted":false)"},
        {{"write-internal", "1", "17", "1", "2", "3", "4", "5"}, R"("accepted":false)"},
        {{"write-sensor", "1", "upper-limit=50"}, R"("upper-limit":"failed")"},
    };
    for (const Case& c : cases) {
        const RunResult run = RunCli(link, c.command);
        EXPECT_EQ(run.status, 1) << c.command[2] << run.output;
        EXPECT_TRUE(Contains(run.output, c.says)) << run.output;
    }
    EXPECT_EQ(sim.Sensors().Value(1, "C1"), c1Before);
}

TEST(TarvikCli, RunsTheCalibrationLoopForTheAskedPointsOverBothLinks) {
    for (const bool serial : {false, true}) {
        ServedInstrument sim;
        // --for counts points: after two of them the command ends by itself, which a loop without
        // a limit would not do.
        const RunResult run =
            RunCli(sim.Link(serial), {"loop", "1", "--period", "5", "--for", "2"});
        EXPECT_EQ(run.status, 0) << run.output;
        size_t points = 0;
        for (size_t at = run.output.find(R"({"0":)"); at != std::string::npos;
             at = run.output.find(R"({"0":)", at + 1)) {
            ++points;  // every point carries the concentration in slot 0
        }
        EXPECT_EQ(points, 2U) << run.output;
        EXPECT_TRUE(Contains(run.output, R"("finished":true)")) << run.output;
    }
}

// Channel 3 of the demo instrument holds an optical sensor, the one kind that takes LE.
TEST(TarvikCli, WritesTheSensorPassportOverBothLinks) {
    // Names all nine passport items in a single command, so the status and the sensor can both be
    // checked in full. The reads below go to channel 3 of the simulation, counted from 1 as on the
    // command line.
    const std::vector<std::string> items = {"serial=00012345",
                                            "manufacture-date=05.03.2024",
                                            "calibration-date=29.02.2024",
                                            "analyte=CH4",
                                            "units=LEL",
                                            "upper-limit=100",
                                            "lower-limit=2.5",
                                            "lel-factor=4.4",
                                            "manufacturer=Tarvik Lab"};
    // What the sensor must hold differs from what was typed: dates with colons and a two-digit
    // year, the analyte as a CAS number, and the upper limit 100 as 100.0.
    const std::pair<const char*, const char*> stored[] = {
        {"IS", "00012345"}, {"DS", "05:03:24"}, {"CD", "29:02:24"},
        {"CA", "74-82-8"},  {"UT", "LEL"},      {"CH", "100.0"},
        {"CL", "2.5"},      {"LE", "4.4"},      {"IM", "Tarvik Lab"}};
    for (const bool serial : {false, true}) {
        ServedInstrument sim;
        std::vector<std::string> command = {"write-sensor", "3"};
        command.insert(command.end(), items.begin(), items.end());
        const RunResult run = RunCli(sim.Link(serial), command);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(Contains(
            run.output,
            R"("writeStatus":{"serial":"written","manufacture-date":"written","calibration-date":"written","analyte":"written","units":"written","upper-limit":"written","lower-limit":"written","lel-factor":"written","manufacturer":"written"})"))
            << run.output;
        for (const auto& [mnemonic, value] : stored) {
            // Asks the simulated sensor itself, so a client that reports "written" without having
            // sent the item fails here.
            EXPECT_EQ(sim.Sensors().Value(3, mnemonic), value) << mnemonic;
        }
    }
}

TEST(TarvikCli, SensorWritesThatCannotBeDoneAreReported) {
    ServedInstrument sim;
    const auto link = sim.Link(false);
    // Kept for the loop below, where each command names a good new serial number beside a bad
    // item. If the number changed, the items would have been sent one by one before all of them
    // were checked.
    const std::string serialBefore = sim.Sensors().Value(1, "IS");
    // Refused before anything is sent: the good item beside the bad one is not written.
    for (const char* bad : {"colour=red", "units=furlong", "serial=12"}) {
        const RunResult run = RunCli(link, {"write-sensor", "1", "serial=00000077", bad});
        EXPECT_EQ(run.status, 2) << bad << run.output;
        EXPECT_EQ(sim.Sensors().Value(1, "IS"), serialBefore) << bad;
    }
    // An electrochemical sensor takes no LE: the item stays unwritten, the rest is written.
    const std::string leBefore = sim.Sensors().Value(1, "LE");
    // The value 4.4 is valid in itself, so the command line is accepted, unlike the ones above.
    // That this sensor takes no LE shows only once the command deals with the sensor, so the other
    // item can still be written and the status is 1, not 2.
    const RunResult le = RunCli(link, {"write-sensor", "1", "lel-factor=4.4", "units=ppm"});
    EXPECT_EQ(le.status, 1) << le.output;
    // The item that does not apply is left out of the status altogether and is not listed as
    // failed, so the exit status is what tells a script that something was not done.
    EXPECT_TRUE(Contains(le.output, R"("writeStatus":{"units":"written"})")) << le.output;
    EXPECT_EQ(sim.Sensors().Value(1, "LE"), leBefore);
    EXPECT_EQ(sim.Sensors().Value(1, "UT"), "ppm");
}

// Channel 4 of the demo instrument holds a semiconductor sensor with a heater log.
TEST(TarvikCli, ReadsTheHeaterLogToItsEndOverBothLinks) {
    for (const bool serial : {false, true}) {
        ServedInstrument sim;
        const RunResult run = RunCli(sim.Link(serial), {"heater-log", "4", "--log", "4,0,5,10"});
        EXPECT_EQ(run.status, 0) << run.output;
        // The sensor gets the last number one lower than typed, 9 for 10, by the same rule that
        // ParseCliOptions applies to --log. The output below repeats the numbers as sent.
        EXPECT_EQ(sim.Sensors().Value(4, "LP"), "4,0,5,9");
        EXPECT_TRUE(
            Contains(run.output, R"("parameters":["4","0","5","9"],"records":[{"texts":[")"))
            << run.output;
        EXPECT_TRUE(Contains(run.output, R"("finished":true)")) << run.output;
        // Every record holds the two logged quantities, and the log ended by itself.
        size_t records = 0;
        // Walks through the records by the text each one opens with. The first closing bracket
        // after it ends the list of texts, and exactly one comma between the two places means two
        // values. The count relies on the texts having no comma or bracket of their own.
        for (size_t at = run.output.find(R"({"texts":)"); at != std::string::npos;
             at = run.output.find(R"({"texts":)", at + 1)) {
            const size_t end = run.output.find(']', at);
            EXPECT_EQ(std::count(run.output.begin() + static_cast<std::ptrdiff_t>(at),
                                 run.output.begin() + static_cast<std::ptrdiff_t>(end), ','),
                      1)
                << run.output.substr(at, end - at);
            ++records;
        }
        // More than one record must have come, or a log that stopped after its first record would
        // pass all the checks above.
        EXPECT_GT(records, 1U) << run.output;
    }
}

}  // namespace
