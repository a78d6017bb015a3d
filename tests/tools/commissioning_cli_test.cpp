// save-profile, apply-profile and fleet against simulated instruments served in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "device/device_data.h"
#include "device/raw_bytes.h"
#include "tests/tools/served_instrument.h"

namespace {

// The words of the device block a profile carries; the unit address and the link speed stay
// each instrument's.
constexpr DeviceWord kProfileWords[] = {
    kAutoCalibrationWord, kMeasurementTypeWord,     kStandardPeriodWord, kEconomyPeriodWord,
    kSavePeriodWord,      kAveragingWord,           kAlertBitsWord,      kSleepDelayWord,
    kBrightnessWord,      kLowChargeBrightnessWord, kLowBatteryWord,     kMaintenancePeriodWord};

// The passport entries a profile carries.
constexpr const char* kPassport[] = {"CA", "UT", "CH", "CL", "IM"};

// The search resumes one character past the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa". Callers count exact JSON or HTML fragments, which makes the result depend
// on the output's spacing and field order.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Fixture giving a test its own folder for profiles, traces and reports. The folder name carries
// the process id, so test processes running side by side do not share files, while tests within
// one process reuse the name one after another.
class Commissioning : public testing::Test {
protected:
    Commissioning() {
        dir_ = std::filesystem::path(testing::TempDir()) /
               ("tarvik-commissioning-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    // Runs after a failed assertion as well, so a report needed for diagnosis has to be printed by
    // the assertion itself, as the tests do with << html.
    ~Commissioning() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // A profile saved from an instrument whose settings differ from the demo's.
    std::string SavedProfile(ServedInstrument& from) {
        // Link(false) yields the command-line words for a TCP link and Link(true) those for a
        // serial one; the word at index 1 is the endpoint or port, which the fleet test picks out.
        const auto link = from.Link(false);
        // EXPECT and not ASSERT, here and below: a fatal assertion returns without a value, which
        // a function returning a string cannot do. After a failed step the helper therefore still
        // goes on and returns the path.
        EXPECT_EQ(
            RunCli(link, {"write-device", "standard-period=20", "brightness=3", "sleep=9"}).status,
            0);
        EXPECT_EQ(RunCli(link, {"write-sensor", "2", "manufacturer=Acme", "upper-limit=80"}).status,
                  0);
        // The demo's channels 4 and 5 hold thresholds beyond their sensors' ranges, which no
        // profile may carry: they are brought within first.
        const std::string thresholds = Path("thresholds.ini");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the command reads it. Section numbers start at 0 while channels start at 1:
        // ProfileSensor_3 is channel 4. Binary mode keeps the \r\n endings exactly as written.
        std::ofstream(thresholds, std::ios::binary)
            << "[ProfileSensor_3]\r\nThUp2=25\r\n[ProfileSensor_4]\r\nThUp1=2\r\nThUp2=3\r\n";
        const RunResult within = RunCli(link, {"apply-profile", thresholds});
        EXPECT_EQ(within.status, 0) << within.output;
        const std::string file = Path("profile.ini");
        // Saving comes last, so the profile holds the changed device words, sensor 2's new
        // manufacturer and limit, and the corrected thresholds together.
        const RunResult saved = RunCli(link, {"save-profile", file});
        EXPECT_EQ(saved.status, 0) << saved.output;
        return file;
    }

    std::filesystem::path dir_;
};

TEST_F(Commissioning, AProfileSavedFromOneInstrumentLeavesAnotherHoldingItsConfiguration) {
    ServedInstrument first;
    const std::string file = SavedProfile(first);
    // The target starts without the demo data, so sensor entries that match afterwards cannot be
    // put down to both instruments having started from the same demo.
    sim::SimOptions quiet;
    quiet.demo = false;
    ServedInstrument second(quiet);
    const auto link = second.Link(false);
    // Read before the apply, as the check further down needs the target's own earlier value;
    // comparing with the first instrument would prove nothing if both report the same serial
    // number.
    const std::string serialBefore = second.Registers().SerialNumber();
    const std::string report = Path("report.html");
    const RunResult run = RunCli(link, {"apply-profile", file, "--report", report});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, R"("asWanted":true)")) << run.output;
    EXPECT_TRUE(Contains(run.output,
                         R"({"scope":"device","key":"standard-period","before":"10","wanted":"20",)"
                         R"("after":"20","status":"written"})"))
        << run.output;
    // Compared word by word because the blocks as a whole may rightly differ: the words outside
    // the list, such as the link speed, keep the target's values.
    for (const DeviceWord word : kProfileWords) {
        EXPECT_EQ(DeviceBlockWord(second.Registers().DeviceBlock(), word),
                  DeviceBlockWord(first.Registers().DeviceBlock(), word))
            << word;
    }
    for (int channel = 1; channel <= 8; ++channel) {
        for (const char* entry : kPassport) {
            EXPECT_EQ(second.Sensors().Value(channel, entry), first.Sensors().Value(channel, entry))
                << channel << " " << entry;
        }
    }
    EXPECT_EQ(second.Registers().SerialNumber(), serialBefore);  // identity is not copied
    // Writing opens the instrument's lock, so a finished apply has to leave it closed again.
    EXPECT_FALSE(second.Registers().Unlocked());
    const std::string html = FileText(report);
    EXPECT_TRUE(Contains(html, "<table>")) << html;
    EXPECT_TRUE(Contains(html, "Acme")) << html;
    // One instrument gives one table; a second one would mean that its items were split or
    // repeated.
    EXPECT_EQ(Count(html, "<table>"), 1U);

    // Applied once more, nothing differs and nothing is written.
    const RunResult again = RunCli(link, {"apply-profile", file});
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(Count(again.output, R"("status":"written")"), 0U) << again.output;
}

// Both instruments start from the same demo state, so the profile differs from the second one just
// where SavedProfile changed the first. The dry run goes first and must leave the second
// untouched, or the real run would find fewer differences to write.
TEST_F(Commissioning, OnlyTheItemsThatDifferAreWrittenAndADryRunWritesNone) {
    ServedInstrument first;
    const std::string file = SavedProfile(first);
    ServedInstrument second;
    const auto link = second.Link(false);
    const RawBlock blockBefore = second.Registers().DeviceBlock();
    const std::string imBefore = second.Sensors().Value(2, "IM");

    const std::string report = Path("dry.html");
    const RunResult dry = RunCli(link, {"apply-profile", file, "--dry-run", "--report", report});
    // A dry run that finds differences exits with 1 although nothing failed, so a script can tell
    // an instrument that needs writing from one that already matches.
    EXPECT_EQ(dry.status, 1) << dry.output;
    // Date, time, version and user change from run to run and are matched by shape; pacing and
    // dryRun are matched literally.
    const std::regex facts(
        R"re("run":\{"date":"\d{4}-\d\d-\d\d","time":"\d\d:\d\d:\d\d","version":"[^"]+",)re"
        R"re("user":"[^"]+","pacing":"standard","dryRun":true\})re");
    EXPECT_TRUE(std::regex_search(dry.output, facts)) << dry.output;
    const std::string html = FileText(report);
    EXPECT_TRUE(Contains(html, "<h1>Пробный прогон, ничего не записано: apply-profile")) << html;
    EXPECT_TRUE(Contains(html, "Приборов: 1, прочитано: 1, не прочитано: 0.")) << html;
    EXPECT_TRUE(Contains(html, "Будет записано значений: ")) << html;
    // The report drops the column of resulting values in a dry run, whereas the JSON keeps its
    // "after" field and repeats the old value there: brightness stays 7 with 3 wanted.
    EXPECT_FALSE(Contains(html, "<th>Стало</th>")) << html;
    EXPECT_TRUE(Contains(dry.output, R"("key":"brightness","before":"7","wanted":"3","after":"7",)"
                                     R"("status":"would-write"})"))
        << dry.output;
    EXPECT_FALSE(Contains(dry.output, R"("status":"written")")) << dry.output;
    // The whole block is compared, so a stray write to any word of it shows, not just to those the
    // profile names.
    EXPECT_EQ(second.Registers().DeviceBlock(), blockBefore);
    EXPECT_EQ(second.Sensors().Value(2, "IM"), imBefore);
    EXPECT_FALSE(second.Registers().Unlocked());

    // The serial number comes from the option and not from the profile. It is padded to eight
    // digits, so 1234 is reported and stored as 00001234.
    const RunResult run = RunCli(link, {"apply-profile", file, "--serial-from", "1234"});
    EXPECT_EQ(run.status, 0) << run.output;
    // Each item that differed was written and reads back as wanted; the others were left.
    const std::regex item(
        R"re(\{"scope":"([^"]*)","key":"([^"]*)","before":"([^"]*)","wanted":"([^"]*)","after":"([^"]*)","status":"([^"]*)"\})re");
    size_t items = 0;
    // The iterator refers to run.output, which must stay alive and unchanged during the loop. The
    // groups are 1 scope, 2 key, 3 before, 4 wanted, 5 after and 6 status. Skipped items are
    // counted too, since continue still runs the increment.
    for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), item);
         it != std::sregex_iterator(); ++it, ++items) {
        const std::smatch& m = *it;
        if (m[6] == "not-in-profile") {
            continue;  // the link settings
        }
        EXPECT_EQ(m[5], m[4]) << m[1] << " " << m[2];
        // The expected status follows from the values: brightness 7 with 3 wanted must be
        // "written", while an item whose old value equals the wanted one must be "same".
        EXPECT_EQ(m[6], m[3] == m[4] ? "same" : "written") << m[1] << " " << m[2];
    }
    // Guards the loop above: if the JSON layout changed and the pattern matched nothing, its
    // checks would pass without having looked at a single item.
    EXPECT_GT(items, 100U);
    for (const char* written : {R"("key":"serial","before":"TM240017","wanted":"00001234")",
                                R"("key":"sleep","before":"5","wanted":"9")",
                                R"("key":"manufacturer","before":"Tarvik","wanted":"Acme")"}) {
        EXPECT_TRUE(Contains(run.output, written)) << written;
    }
    EXPECT_EQ(second.Registers().SerialNumber(), "00001234");
    EXPECT_EQ(second.Sensors().Value(2, "IM"), "Acme");
}

TEST_F(Commissioning, AWriteTheInstrumentRefusesIsShownRefused) {
    ServedInstrument first;
    const std::string file = SavedProfile(first);
    ServedInstrument second;
    // The fault stays until cleared, so repeating the write cannot get past it and the refusal has
    // to reach the report.
    sim::Fault refusal = sim::Fault::Of(sim::FaultKind::Exception, sim::kUntilCleared, 4);
    refusal.firstRegister = 0x1400;  // the device block
    refusal.after = 1;               // its read passes
    second.Server().Faults().Inject(refusal);
    const RunResult run = RunCli(second.Link(false), {"apply-profile", file});
    // One refused write makes the whole run exit with 1, even though the sensors are still
    // written. The refused item's "after" is empty, not a copy of the old value.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(run.output,
                         R"({"scope":"device","key":"standard-period","before":"10","wanted":"20",)"
                         R"("after":"","status":"refused"})"))
        << run.output;
    EXPECT_EQ(second.Sensors().Value(2, "IM"), "Acme");  // the sensors are written still
}

// Every passport entry and channel block the simulated instrument holds, to see that an
// apply left them as they were.
struct Held {
    // Flat list, channel by channel with six entries each, 48 strings for eight channels; two
    // snapshots compare correctly because HeldBy fills them in the same order.
    std::vector<std::string> passports;
    // Indexed from 0, so channels[1] is channel 2, the one a profile calls ProfileSensor_1.
    std::vector<RawBlock> channels;
    bool operator==(const Held&) const = default;
};

// Reads the simulator directly and not through the command-line tool, so a fault in the tool's own
// reading cannot hide a change. LE is included although kPassport leaves it out.
Held HeldBy(ServedInstrument& sim) {
    Held held;
    for (int channel = 1; channel <= 8; ++channel) {
        for (const char* entry : {"CA", "UT", "CH", "CL", "IM", "LE"}) {
            held.passports.push_back(sim.Sensors().Value(channel, entry));
        }
        // ChannelBlock counts channels from 0 while Sensors().Value counts them from 1, hence the
        // subtraction.
        held.channels.push_back(sim.Registers().ChannelBlock(static_cast<size_t>(channel - 1)));
    }
    return held;
}

TEST_F(Commissioning, AProfileWithAFaultIsRefusedBeforeAnythingIsSent) {
    // Each text must be refused from the file alone, without knowing the instrument. Among them
    // are a word where a number belongs, a repeated section, a number with both a comma and a
    // point, a misspelt key after a byte order mark, and section 9 where eight channels give 0 to
    // 7.
    const char* const profiles[] = {
        "[Device]\r\nSleep=abc\r\n",
        "[Device]\r\nSleep=3\r\n[Device]\r\nSleep=4\r\n",
        "[ProfileSensor_0]\r\nThUp1=-5\r\n",
        "[ProfileSensor_0]\r\nThUp1=12,5.0\r\n",
        "\xEF\xBB\xBF[Profile]\r\nWrSensor=0\r\nWrSensr=1\r\n",
        "[ProfileSensor_0]\r\nCasIndex=5\r\nRangeIndex=0\r\nUtCode=3\r\n",
        "[ProfileSensor_9]\r\nEnabled=0\r\n",
        "[Device]\r\nModbusRate=4800\r\n",
    };
    ServedInstrument sim;
    const std::string file = Path("bad.ini");
    const std::string trace = Path("trace.log");
    std::vector<std::string> args = sim.Link(false);
    // The trace option joins the link words, which come before the command; each run of the loop
    // names the same trace file.
    args.insert(args.end(), {"--trace", trace});
    for (const char* profile : profiles) {
        std::ofstream(file, std::ios::binary) << profile;
        const RunResult run = RunCli(args, {"apply-profile", file});
        // Exit code 2 marks a profile that was refused, as against 1 for an apply that ran but
        // left something not as wanted.
        EXPECT_EQ(run.status, 2) << profile << run.output;
        EXPECT_TRUE(Contains(run.output, R"("faults":[{"line":)")) << profile << run.output;
        // An empty trace shows that nothing was exchanged with the instrument, which an unchanged
        // register block alone could not prove.
        EXPECT_EQ(FileText(trace), "") << profile;
        // The check command gets no link words and must reach the same verdict from the file by
        // itself.
        const RunResult check = RunToEnd({TARVIK_CLI_PATH, "profile", "check", file}, kLimit);
        EXPECT_EQ(check.status, 2) << profile << check.output;
    }

    // A threshold beyond the range the sensor holds is found once the sensor is read, and
    // still nothing is written.
    const RawBlock block = sim.Registers().DeviceBlock();
    const Held held = HeldBy(sim);
    std::ofstream(file, std::ios::binary)
        << "[Device]\r\nSleep=9\r\n[ProfileSensor_1]\r\nThUp1=5000\r\n";
    const RunResult run = RunCli(sim.Link(false), {"apply-profile", file});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_TRUE(Contains(run.output, R"("line":4,"section":"ProfileSensor_1","key":"ThUp1")"))
        << run.output;
    EXPECT_EQ(sim.Registers().DeviceBlock(), block);
    EXPECT_TRUE(HeldBy(sim) == held);
}

// A profile holding one key changes that key only; what it leaves out is listed and left as
// the instrument holds it.
TEST_F(Commissioning, APartialProfileChangesOnlyWhatItHolds) {
    ServedInstrument sim;
    const auto link = sim.Link(false);
    // Both snapshots are taken before the first apply, and the expected states below are built
    // from them by changing one value at a time.
    const RawBlock block = sim.Registers().DeviceBlock();
    const Held held = HeldBy(sim);
    const std::string file = Path("sleep.ini");
    std::ofstream(file, std::ios::binary) << "[Device]\r\nSleep=9\r\n";
    const RunResult run = RunCli(link, {"apply-profile", file});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, R"({"scope":"device","key":"sleep","before":"5","wanted":"9",)"
                                     R"("after":"9","status":"written"})"))
        << run.output;
    EXPECT_EQ(Count(run.output, R"("status":"written")"), 1U) << run.output;
    EXPECT_TRUE(Contains(run.output, R"({"scope":"sensor 3","key":"upper-threshold-1","before":)"))
        << run.output;
    EXPECT_GT(Count(run.output, R"("status":"not-in-profile")"), 100U) << run.output;
    // The expected block is the old one with a single word replaced. Words are 32 bits wide and
    // little-endian, so word n starts at byte 4 * n.
    RawBlock expected = block;
    StoreLe32(expected, 4 * kSleepDelayWord, 9);
    EXPECT_EQ(sim.Registers().DeviceBlock(), expected);
    EXPECT_TRUE(HeldBy(sim) == held);

    // One channel's polling: that byte of that channel's block, and nothing else.
    std::ofstream(file, std::ios::binary) << "[ProfileSensor_1]\r\nEnabled=0\r\n";
    const RunResult channel = RunCli(link, {"apply-profile", file});
    EXPECT_EQ(channel.status, 0) << channel.output;
    Held polling = held;
    polling.channels[1][channel_block::kPolling] = 0;
    EXPECT_TRUE(HeldBy(sim) == polling);
    // Compared with expected and not with the first snapshot: the sleep delay of 9 from the
    // earlier apply must survive the second one.
    EXPECT_EQ(sim.Registers().DeviceBlock(), expected);
}

// A new analyte on an optical sensor takes its LE factor along; the sensor's other passport
// entries follow the analyte's range.
TEST_F(Commissioning, AnAnalyteChangeWritesItsLeFactor) {
    ServedInstrument sim;
    // Fatal, because the check for the new factor means something only if the sensor starts with a
    // different one. ProfileSensor_2 below is this channel 3.
    ASSERT_EQ(sim.Sensors().Value(3, "LE"), "4.4");  // methane on the optical sensor
    const std::string file = Path("propane.ini");
    std::ofstream(file, std::ios::binary) << "[ProfileSensor_2]\r\nCasIndex=9\r\nRangeIndex=3\r\n";
    const RunResult run = RunCli(sim.Link(false), {"apply-profile", file});
    EXPECT_EQ(run.status, 0) << run.output;
    // The profile names just two indexes; the CAS number, the unit and the LE factor checked here
    // are all derived from them by the tool.
    EXPECT_EQ(sim.Sensors().Value(3, "CA"), "74-98-6");
    EXPECT_EQ(sim.Sensors().Value(3, "LE"), "1.7");
    EXPECT_EQ(sim.Sensors().Value(3, "UT"), "LEL");
}

// The link settings stay the instrument's own unless they are asked for.
TEST_F(Commissioning, TheLinkSpeedIsCopiedOnlyWhenAskedFor) {
    ServedInstrument sim;
    const auto link = sim.Link(false);
    const uint32_t rate = DeviceBlockWord(sim.Registers().DeviceBlock(), kBaudRateWord);
    // Picks a rate that differs from the current one whatever that is: 38400 gives 19200, anything
    // else gives 38400. With equal rates the first half of the test could not tell copying from
    // leaving alone.
    const uint32_t other = rate == 38400 ? 19200 : 38400;
    const std::string file = Path("link.ini");
    std::ofstream(file, std::ios::binary)
        << "[Device]\r\nModbusRate=" << other << "\r\nSleep=7\r\n";
    const RunResult run = RunCli(link, {"apply-profile", file});
    // Success although the rate in the file differs from the instrument's: an unasked link setting
    // is listed but does not count as a mismatch.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(DeviceBlockWord(sim.Registers().DeviceBlock(), kBaudRateWord), rate);
    EXPECT_TRUE(Contains(run.output, R"("key":"baud-rate",)")) << run.output;
    // The same file is applied again, so the option alone accounts for the new rate. The link is
    // TCP and keeps working when the serial speed changes.
    const RunResult with = RunCli(link, {"apply-profile", file, "--with-link"});
    EXPECT_EQ(with.status, 0) << with.output;
    EXPECT_EQ(DeviceBlockWord(sim.Registers().DeviceBlock(), kBaudRateWord), other);
}

// save-profile --sensors writes the sections of those sensors only.
TEST_F(Commissioning, AProfileSavedForSomeSensorsHoldsThoseOnly) {
    ServedInstrument sim;
    const std::string file = Path("two.ini");
    // The option counts sensors from 1 and the sections count from 0, so "1,3" must give
    // ProfileSensor_0 and ProfileSensor_2. Neither is one of the demo channels whose thresholds
    // lie beyond their range, so the saved file passes the check at the end.
    const RunResult run = RunCli(sim.Link(false), {"save-profile", file, "--sensors", "1,3"});
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string text = FileText(file);
    EXPECT_TRUE(Contains(text, "[ProfileSensor_0]")) << text;
    EXPECT_TRUE(Contains(text, "[ProfileSensor_2]")) << text;
    EXPECT_FALSE(Contains(text, "[ProfileSensor_1]")) << text;
    EXPECT_TRUE(Contains(text, "[Device]")) << text;
    EXPECT_TRUE(Contains(run.output, R"("ProfileSensor_2":{)")) << run.output;
    EXPECT_FALSE(Contains(run.output, R"("ProfileSensor_1":{)")) << run.output;
    const RunResult check = RunToEnd({TARVIK_CLI_PATH, "profile", "check", file}, kLimit);
    EXPECT_EQ(check.status, 0) << check.output;
}

// A write the instrument answers late is taken as written once the answer comes: read back,
// the value is there.
TEST_F(Commissioning, AWriteAnsweredLateShowsAsWritten) {
    ServedInstrument sim;
    // The second argument is the number of requests affected: after three late answers the
    // instrument responds normally again.
    sim::Fault late = sim::Fault::Of(sim::FaultKind::Delay, 3, 300);
    late.firstRegister = 0x1400;  // the device block
    late.after = 1;               // its read passes
    sim.Server().Faults().Inject(late);
    const std::string file = Path("sleep.ini");
    std::ofstream(file, std::ios::binary) << "[Device]\r\nSleep=9\r\n";
    const RunResult run = RunCli(sim.Link(false), {"apply-profile", file});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, R"({"scope":"device","key":"sleep","before":"5","wanted":"9",)"
                                     R"("after":"9","status":"written"})"))
        << run.output;
    // Read from the simulator as well, since the report shows just what the tool believes was
    // written.
    EXPECT_EQ(DeviceBlockWord(sim.Registers().DeviceBlock(), kSleepDelayWord), 9U);
    EXPECT_FALSE(sim.Registers().Unlocked());
}

// The instrument stops answering when the first sensor's write opens its lock: what was
// written and what was not is reported, and the lock is closed again once it answers.
TEST_F(Commissioning, ALinkLostWhileWritingIsReportedAndTheLockClosed) {
    ServedInstrument first;
    const std::string file = SavedProfile(first);
    ServedInstrument second;
    // The fault has to outlast the tool's repeated attempts, or the unlock would get through in
    // the end. It also has to run out, so that the instrument answers again when the tool comes
    // back to close the lock.
    sim::Fault drop = sim::Fault::Of(sim::FaultKind::Drop, 12);  // every attempt of the unlock
    drop.firstRegister = 0x090E;
    drop.after = 1;  // the device write's unlock passes
    second.Server().Faults().Inject(drop);
    const RunResult run = RunCli(second.Link(false), {"apply-profile", file});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(run.output, R"("finished":false,"linkLost":true,"error":"the instrument )"
                                     R"(stopped answering while it was written)"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, R"("lockClosed":true)")) << run.output;
    EXPECT_TRUE(Contains(run.output, R"("key":"standard-period","before":"10","wanted":"20",)"
                                     R"("after":"20","status":"written"})"))
        << run.output;
    // Items that were not reached are "not-written", distinct from "refused", which means that the
    // instrument answered and declined.
    EXPECT_TRUE(Contains(run.output, R"("status":"not-written")")) << run.output;
    EXPECT_FALSE(second.Registers().Unlocked());
}

TEST_F(Commissioning, FleetRunsEveryTargetAndReportsTheOnesThatFailed) {
    ServedInstrument first;
    ServedInstrument second;
    const auto one = first.Link(false);
    const auto two = second.Link(true);
    const std::string targets = Path("site.txt");
    std::ofstream(targets) << "# three instruments and a typing error\n"
                           << "tcp " << one[1] << "\n"
                           << "serial " << two[1] << " 115200\n"
                           << "tcp 127.0.0.1:1\n"
                           << "tcp 127.0.0.1:x\n"
                           << "serial " << two[1] << " 115200  # the same line again\n";
    const std::string report = Path("fleet.html");
    // Calls the program directly because fleet takes its links from the targets file; the pauses
    // go before the word fleet, and the command to run on each target comes last.
    const RunResult run =
        RunToEnd({TARVIK_CLI_PATH, "--read-pause", "2", "--attempt-pause", "5", "fleet", targets,
                  "--report", report, "save-profile", Path("p.ini")},
                 kLimit);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(Count(run.output, R"("ok":true)"), 3U) << run.output;
    EXPECT_EQ(Count(run.output, R"("ok":false)"), 1U) << run.output;
    EXPECT_TRUE(Contains(run.output, R"("badLines":[{"line":5,"text":"tcp 127.0.0.1:x",)"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "site.txt:5:")) << run.output;
    // Fleet puts the serial number before the extension, turning p.ini into p-TM240017.ini. The
    // instruments served here share that serial number, so the one name stands for all the
    // successful saves.
    EXPECT_TRUE(std::filesystem::exists(Path("p-TM240017.ini")));
    const std::string html = FileText(report);
    EXPECT_TRUE(Contains(html, "tcp 127.0.0.1:1")) << html;
    // The report counts the mistyped line as an instrument with an error: four targets and one bad
    // line make 5, with 2 errors, whereas the JSON has a single "ok":false.
    EXPECT_TRUE(Contains(html, "Приборов: 5, успешно: 3, с ошибками: 2.")) << html;
}

}  // namespace
