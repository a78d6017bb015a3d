// tarvik-cli calibrate against the simulated instrument: the reading around the point and the
// point's result go into the service history, as the calibration page records them.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "history/calibration_record.h"
#include "history/history_store.h"
#include "tests/sim/child_process.h"
#include "tests/temp_dir.h"
#include "tests/tools/served_instrument.h"
#include "text/number_text.h"

namespace {

// A gas that settles within a couple of seconds, and a short window: the suite stays quick.
constexpr double kSettlingSeconds = 0.3;
const std::vector<std::string> kQuickWatch = {"--period", "100", "--window", "1"};

struct Case {
    const char* name;
    std::optional<double> settling;  // none: the gas swings and never settles
    std::optional<std::string> calibrationCode;
    std::vector<std::string> command;
    std::vector<std::string> gas;
    int status;
    const char* asFoundState;
    std::optional<std::string> asLeftState;  // none: no reading as left
    const char* result;
};

// The cylinder of a channel's gas, good for years.
std::vector<std::string> Cylinder(const char* gas, const char* concentration, const char* units) {
    return {"--gas",        gas,     "--concentration", concentration, "--units",   units,
            "--cylinder",   "A-17",  "--certificate",   "П-5",         "--expires", "31.12.2099",
            "--technician", "Petrov"};
}

TEST(TarvikCliCalibrate, RecordsThePointWithTheReadingAsFoundAndAsLeft) {
    const auto oxygen = Cylinder("O2", "22", "percentV");
    // The instrument turns to channel 2 (oxygen, 0..30 %) from channel 1 for the command, and
    // the settling gas starts over there; channel 1 (CO, 0..300 mg/m3) keeps its swinging gas.
    // clang-format off
    const std::vector<Case> cases = {
        {"settles", kSettlingSeconds, std::nullopt, {"calibrate", "2", "c2", "22,0"}, oxygen,
         0, "stable", "stable", "written"},
        // Never recorded as stable: the waits run out.
        {"never settles", std::nullopt, std::nullopt,
         {"calibrate", "1", "c2", "45", "--wait-stable", "2", "--settle", "2"},
         Cylinder("630-08-0", "45", "mgm3"), 0, "unstable", "not-settled", "written"},
        // The sensors hold another calibration code and refuse the point.
        {"refused", kSettlingSeconds, "111000", {"calibrate", "2", "c1", "22"}, oxygen,
         1, "stable", std::nullopt, "failed"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "history.sqlite";
        sim::SimOptions options;
        options.settlingGasSeconds = c.settling;
        options.calibrationCode = c.calibrationCode;
        ServedInstrument sim(options);
        std::vector<std::string> command = {"--history", file.string()};
        command.insert(command.end(), c.command.begin(), c.command.end());
        command.insert(command.end(), c.gas.begin(), c.gas.end());
        command.insert(command.end(), kQuickWatch.begin(), kQuickWatch.end());
        const RunResult run = RunCli(sim.Link(false), command);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_TRUE(Contains(run.output,
                             std::string(R"("accepted":)") + (c.status == 0 ? "true" : "false")))
            << run.output;

        const auto rows = HistoryStore(file, HistoryStore::Mode::Read).Calibrations({});
        ASSERT_EQ(rows.size(), 1U);
        const CalibrationRow& row = rows[0].calibration;
        EXPECT_EQ(row.channel, std::stoi(c.command[1]));
        EXPECT_EQ(row.result, c.result);
        EXPECT_EQ(row.gas, c.gas[1]);
        EXPECT_EQ(row.gasConcentration, c.gas[3]);
        EXPECT_EQ(row.cylinder, "A-17");
        EXPECT_EQ(row.certificate, "П-5");
        EXPECT_EQ(row.technician, "Petrov");
        EXPECT_EQ(row.cylinderExpires, ExpiryDay("31.12.2099"));
        EXPECT_EQ(row.referenceWarnings, "");
        // The chamber climate read at the point, taken or refused.
        EXPECT_TRUE(row.chamberTemperature.has_value());
        EXPECT_TRUE(row.chamberHumidity.has_value());
        // The instrument's maintenance period, which dates the next calibration.
        EXPECT_GT(row.maintenanceDays.value_or(0), 0);
        EXPECT_EQ(row.asFoundState, c.asFoundState);
        ASSERT_TRUE(row.asFound.has_value());
        EXPECT_EQ(row.asLeft.has_value(), c.asLeftState.has_value());
        EXPECT_EQ(row.asLeftState, c.asLeftState.value_or(""));
        if (c.asLeftState == "stable") {
            // The sensor took the reference at a settled gas: it reads the reference since,
            // where it read something else before.
            const double range = ParseDoubleText(row.rangeHigh) - ParseDoubleText(row.rangeLow);
            const double reference = ParseDoubleText(row.value);
            EXPECT_NEAR(ParseDoubleText(*row.asLeft), reference, range * 0.005);
            EXPECT_GT(std::abs(ParseDoubleText(*row.asFound) - reference), range * 0.01);
        }
    }
}

// A point beyond the sensor's range, as read, is refused before it is sent.
TEST(TarvikCliCalibrate, APointBeyondTheSensorsRangeIsRefused) {
    TempDir dir;
    const auto trace = dir / "trace.log";
    ServedInstrument sim;
    const RunResult run =
        RunCli(sim.Link(false), {"--trace", trace.string(), "calibrate", "2", "c2", "31"});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_TRUE(Contains(run.output, "Допустимо от 0 до 30")) << run.output;
    const std::string sent = FileText(trace);
    EXPECT_TRUE(Contains(sent, "RRCH")) << sent;  // the range was read
    EXPECT_FALSE(Contains(sent, "CSC2")) << sent;
}

// A doubtful reference is refused before anything is sent, with the reason, unless the
// engineer overrides it; the override goes into the history with the warnings.
TEST(TarvikCliCalibrate, ADoubtfulReferenceNeedsTheOverride) {
    struct Doubt {
        const char* name;
        std::vector<std::string> gas;
        const char* said;
    };
    auto expired = Cylinder("O2", "22", "percentV");
    expired[11] = "01.01.2020";
    const Doubt doubts[] = {
        {"expired", expired, "срок годности баллона истек"},
        {"another gas", Cylinder("CO", "22", "percentV"), "компонент баллона не тот"},
        {"other units", Cylinder("O2", "22", "ppm"), "единицы баллона не те"},
        {"another value", Cylinder("O2", "15", "percentV"), "значение эталона отличается"},
    };
    sim::SimOptions options;
    options.settlingGasSeconds = kSettlingSeconds;
    for (const Doubt& d : doubts) {
        SCOPED_TRACE(d.name);
        TempDir dir;
        const auto file = dir / "history.sqlite";
        ServedInstrument sim(options);
        std::vector<std::string> command = {"--history", file.string(), "calibrate",
                                            "2",         "c2",          "22"};
        command.insert(command.end(), d.gas.begin(), d.gas.end());
        command.insert(command.end(), kQuickWatch.begin(), kQuickWatch.end());
        const RunResult run = RunCli(sim.Link(false), command);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_TRUE(Contains(run.output, d.said)) << run.output;
        EXPECT_TRUE(Contains(run.output, "nothing was sent")) << run.output;
        EXPECT_TRUE(HistoryStore(file, HistoryStore::Mode::Read).Calibrations({}).empty());
    }
    TempDir dir;
    const auto file = dir / "history.sqlite";
    ServedInstrument sim(options);
    std::vector<std::string> command = {
        "--history", file.string(), "calibrate", "2", "c2", "22", "--accept-reference-warnings"};
    command.insert(command.end(), expired.begin(), expired.end());
    command.insert(command.end(), kQuickWatch.begin(), kQuickWatch.end());
    const RunResult run = RunCli(sim.Link(false), command);
    EXPECT_EQ(run.status, 0) << run.output;
    const auto rows = HistoryStore(file, HistoryStore::Mode::Read).Calibrations({});
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].calibration.referenceWarnings, "срок годности баллона истек");
    EXPECT_EQ(rows[0].calibration.result, "written");
}

}  // namespace
