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

// The words of the device block a profile carries; the unit address stays each instrument's.
constexpr DeviceWord kProfileWords[] = {
    kAutoCalibrationWord,  kMeasurementTypeWord,     kStandardPeriodWord, kEconomyPeriodWord,
    kSavePeriodWord,       kAveragingWord,           kAlertBitsWord,      kSleepDelayWord,
    kBrightnessWord,       kLowChargeBrightnessWord, kBaudRateWord,       kLowBatteryWord,
    kMaintenancePeriodWord};

// The passport entries a profile carries.
constexpr const char* kPassport[] = {"CA", "UT", "CH", "CL", "IM"};

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class Commissioning : public testing::Test {
protected:
    Commissioning() {
        dir_ = std::filesystem::path(testing::TempDir()) /
               ("tarvik-commissioning-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    ~Commissioning() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // A profile saved from an instrument whose settings differ from the demo's.
    std::string SavedProfile(ServedInstrument& from) {
        const auto link = from.Link(false);
        EXPECT_EQ(
            RunCli(link, {"write-device", "standard-period=20", "brightness=3", "sleep=9"}).status,
            0);
        EXPECT_EQ(RunCli(link, {"write-sensor", "2", "manufacturer=Acme", "upper-limit=80"}).status,
                  0);
        const std::string file = Path("profile.ini");
        const RunResult saved = RunCli(link, {"save-profile", file});
        EXPECT_EQ(saved.status, 0) << saved.output;
        return file;
    }

    std::filesystem::path dir_;
};

TEST_F(Commissioning, AProfileSavedFromOneInstrumentLeavesAnotherHoldingItsConfiguration) {
    ServedInstrument first;
    const std::string file = SavedProfile(first);
    sim::SimOptions quiet;
    quiet.demo = false;
    ServedInstrument second(quiet);
    const auto link = second.Link(false);
    const std::string serialBefore = second.Registers().SerialNumber();
    const std::string report = Path("report.html");
    const RunResult run = RunCli(link, {"apply-profile", file, "--report", report});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, R"("asWanted":true)")) << run.output;
    EXPECT_TRUE(Contains(run.output,
                         R"({"scope":"device","key":"standard-period","before":"10","wanted":"20",)"
                         R"("after":"20","status":"written"})"))
        << run.output;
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
    EXPECT_FALSE(second.Registers().Unlocked());
    const std::string html = FileText(report);
    EXPECT_TRUE(Contains(html, "<table>")) << html;
    EXPECT_TRUE(Contains(html, "Acme")) << html;
    EXPECT_EQ(Count(html, "<table>"), 1U);

    // Applied once more, nothing differs and nothing is written.
    const RunResult again = RunCli(link, {"apply-profile", file});
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(Count(again.output, R"("status":"written")"), 0U) << again.output;
}

TEST_F(Commissioning, OnlyTheItemsThatDifferAreWrittenAndADryRunWritesNone) {
    ServedInstrument first;
    const std::string file = SavedProfile(first);
    ServedInstrument second;
    const auto link = second.Link(false);
    const RawBlock blockBefore = second.Registers().DeviceBlock();
    const std::string imBefore = second.Sensors().Value(2, "IM");

    const RunResult dry = RunCli(link, {"apply-profile", file, "--dry-run"});
    EXPECT_EQ(dry.status, 1) << dry.output;
    EXPECT_TRUE(Contains(dry.output, R"("key":"brightness","before":"7","wanted":"3","after":"7",)"
                                     R"("status":"would-write"})"))
        << dry.output;
    EXPECT_FALSE(Contains(dry.output, R"("status":"written")")) << dry.output;
    EXPECT_EQ(second.Registers().DeviceBlock(), blockBefore);
    EXPECT_EQ(second.Sensors().Value(2, "IM"), imBefore);
    EXPECT_FALSE(second.Registers().Unlocked());

    const RunResult run = RunCli(link, {"apply-profile", file, "--serial-from", "1234"});
    EXPECT_EQ(run.status, 0) << run.output;
    // Each item that differed was written and reads back as wanted; the others were left.
    const std::regex item(
        R"re(\{"scope":"([^"]*)","key":"([^"]*)","before":"([^"]*)","wanted":"([^"]*)","after":"([^"]*)","status":"([^"]*)"\})re");
    size_t items = 0;
    for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), item);
         it != std::sregex_iterator(); ++it, ++items) {
        const std::smatch& m = *it;
        EXPECT_EQ(m[5], m[4]) << m[1] << " " << m[2];
        EXPECT_EQ(m[6], m[3] == m[4] ? "same" : "written") << m[1] << " " << m[2];
    }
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
    sim::Fault refusal = sim::Fault::Of(sim::FaultKind::Exception, sim::kUntilCleared, 4);
    refusal.firstRegister = 0x1400;  // the device block
    refusal.after = 1;               // its read passes
    second.Server().Faults().Inject(refusal);
    const RunResult run = RunCli(second.Link(false), {"apply-profile", file});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(run.output,
                         R"({"scope":"device","key":"standard-period","before":"10","wanted":"20",)"
                         R"("after":"","status":"refused"})"))
        << run.output;
    EXPECT_EQ(second.Sensors().Value(2, "IM"), "Acme");  // the sensors are written still
}

TEST_F(Commissioning, AProfileFailingItsChecksIsRefusedBeforeAnythingIsSent) {
    const std::string file = Path("bad.ini");
    std::ofstream(file, std::ios::binary)
        << "[ProfileSensor_0]\r\nCasIndex=5\r\nRangeIndex=0\r\nUtCode=3\r\n"
           "[Device]\r\nModbusRate=4800\r\n";
    ServedInstrument sim;
    const std::string trace = Path("trace.log");
    std::vector<std::string> args = sim.Link(false);
    args.insert(args.end(), {"--trace", trace});
    const RunResult run = RunCli(args, {"apply-profile", file});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_TRUE(Contains(run.output, R"("refused":["Device/ModbusRate","ProfileSensor_0/UtCode"])"))
        << run.output;
    EXPECT_EQ(FileText(trace), "");
}

// The instrument stops answering when the first sensor's write opens its lock: what was
// written and what was not is reported, and the lock is closed again once it answers.
TEST_F(Commissioning, ALinkLostWhileWritingIsReportedAndTheLockClosed) {
    ServedInstrument first;
    const std::string file = SavedProfile(first);
    ServedInstrument second;
    sim::Fault drop = sim::Fault::Of(sim::FaultKind::Drop, 3);  // every attempt of the unlock
    drop.firstRegister = 0x090E;
    drop.after = 1;  // the device write's unlock passes
    second.Server().Faults().Inject(drop);
    const RunResult run = RunCli(second.Link(false), {"apply-profile", file});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(run.output, R"("linkLost":true,"lockClosed":true)")) << run.output;
    EXPECT_TRUE(Contains(run.output, R"("key":"standard-period","before":"10","wanted":"20",)"
                                     R"("after":"20","status":"written"})"))
        << run.output;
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
    EXPECT_TRUE(std::filesystem::exists(Path("p-TM240017.ini")));
    const std::string html = FileText(report);
    EXPECT_TRUE(Contains(html, "tcp 127.0.0.1:1")) << html;
    EXPECT_TRUE(Contains(html, "Приборов: 5, успешно: 3, с ошибками: 2.")) << html;
}

}  // namespace
