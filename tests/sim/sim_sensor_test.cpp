/*
 * Drives a SensorBank with text requests and checks the answers, on a clock that the tests set by
 * hand. A request goes to the channel last chosen with @MWCH, and Rest strips the prefix from the
 * answer before Number or the split functions read its values. Writes carry an access code ahead
 * of the value; their effect is checked by asking again or through bank.Value, which counts
 * channels from 1. Since time stands still between requests, a changed reading comes from a moved
 * clock or from an earlier request.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/reading_stability.h"
#include "modbus/text_fields.h"
#include "sim/sensor_bank.h"
#include "text/plain_text.h"

namespace {

using sim::kSimAccessDenied;
using sim::SensorBank;
using sim::SimAccessCodes;

// The first code is for manufacturer writes (@WM...), the second for calibration writes (@WC...
// and @CS...).
const SimAccessCodes kCodes{"24681357", "135790"};

// A bank on a clock the test sets, so that every reading is reproducible.
class SensorBankTest : public ::testing::Test {
protected:
    // The bank asks for the time through this callback, so setting now_ also affects banks already
    // made. The callback holds the fixture's address, so a bank must not outlive its test.
    SensorBank MakeBank(const std::vector<std::string>& types, sim::SimGas gas = {}) {
        return SensorBank(
            types, kCodes, [this] { return now_.load(); }, gas);
    }
    std::atomic<double> now_{0.0};
};

// The text after an answer's prefix, or "<silent>"/"<other: ...>".
std::string Rest(const std::string& answer, std::string_view prefix) {
    // Both markers start with "<", which lets a test tell a missing or unexpected answer from a
    // value. Silence is tested first, or it would be reported as "<other: >".
    if (answer.empty()) {
        return "<silent>";
    }
    if (!answer.starts_with(prefix)) {
        return "<other: " + answer + ">";
    }
    return std::string(TrimBlanks(std::string_view(answer).substr(prefix.size())));
}

// Reads the leading number only, so a list gives its first value and a text without a number gives
// 0.
double Number(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

TEST_F(SensorBankTest, RoutesLinesToTheSelectedChannel) {
    SensorBank bank = MakeBank({"Elchem", "Semi"});
    EXPECT_EQ(bank.Answer("@RRKS\r\n"), "@RAKS Elchem");
    EXPECT_EQ(bank.Answer("@MWCH 2"), "@MACH 2");
    EXPECT_EQ(bank.Answer("@RRKS"), "@RAKS Semi");
    // A channel that does not exist, or is not a number, gets silence and leaves channel 2
    // selected.
    EXPECT_EQ(bank.Answer("@MWCH 3"), "");
    EXPECT_EQ(bank.Answer("@MWCH x"), "");
    EXPECT_EQ(bank.SelectedChannel(), 2);
    EXPECT_EQ(bank.Answer("@RRID"), "@RAID 1");
    // Until a source is set the bank answers with unit 1; afterwards the address comes from the
    // source.
    bank.SetUnitAddressSource([] { return uint8_t{17}; });
    EXPECT_EQ(bank.Answer("@RRID"), "@RAID 17");
    EXPECT_EQ(bank.Answer("@rrks"), "");
}

// What each type answers: a value with so many fields, its error form, or nothing.
TEST_F(SensorBankTest, EachTypeAnswersItsOwnReadings) {
    struct Case {
        const char* type;
        const char* request;
        const char* prefix;  // "" for silence
        size_t fields;
    };
    // In the error rows the prefix takes in the "63,", so the count covers only what follows it.
    const Case cases[] = {
        {"Elchem", "@RRDT", "@RADT", 1},
        {"Elchem", "@RRDV", "@RADV", 1},
        {"Elchem", "@RRTH", "@ERTH 63,", 1},
        {"Elchem", "@RRPV", "", 0},
        {"Elchem", "@RRK4", "@RAK4", 1},
        {"Elchem", "@RRWH", "", 0},
        {"ElchLP", "@RRUL", "@RAUL", 1},
        {"Oksik", "@RRRG", "@RARG", 1},
        {"Oksik", "@RRRL", "", 0},
        {"OptoMIP", "@RRLE", "@RALE", 1},
        {"OptoMIP", "@RRST", "@RAST", 1},
        {"Semi", "@RRTH", "@RATH", 1},
        {"Semi", "@RRPV", "@RAPV", 3},
        {"Semi", "@RRRP", "@RARP", 1},
        {"Semi", "@RRPW", "@RAPW", 1},
        {"Semi", "@RRSH", "@RASH", 1},
        {"Semi", "@RRDV", "", 0},
        {"Semi", "@RRV1", "@ERV1 63,", 1},
        {"Elchem", "@RRS2", "@ERS2 63,", 1},
        {"Semi", "@RRS1", "@RAS1", 1},
        {"Semi", "@RRR0", "@RAR0", 1},
        {"Semi", "@RRPI", "@RAPI", 3},
        {"Semi", "@RRLP", "@RALP", 4},
        {"Semi", "@RRDW", "@ERDW 63,", 1},
        {"SemiCycl", "@RRDV", "@RADV", 1},
        {"SemiCycl", "@RRWH", "@RAWH", 1},
        {"TcatBrdg", "@RRBB", "@RABB", 1},
        {"TcatBrdg", "@RRST", "@ERST 63,", 1},
        {"TcatPWR", "@RRTH", "@RATH", 2},
        {"TcatPWR", "@RRRH", "@RARH", 2},
        {"TcatPWR", "@RRDW", "@RADW", 3},
        {"TcatPWR", "@RRR0", "@RAR0", 2},
        {"TcatPWR", "@RRCP", "@RACP", 4},
        {"TcatPWR", "@RRRP", "@ERRP 63,", 1},
        {"Mystery", "@RRKS", "@RAKS", 1},
        {"Mystery", "@RRDT", "@RADT", 1},
        {"Mystery", "@RRSH", "@ERSH 63,", 1},
        {"Mystery", "@RRAV", "", 0},
        {"Elchem", "@RRHA", "@RAHA", 1},
        {"Elchem", "@RDSF", "@ADSF", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.request);
        SensorBank bank = MakeBank({c.type});
        const std::string answer = bank.Answer(c.request);
        if (c.fields == 0) {
            EXPECT_EQ(answer, "");
            continue;
        }
        const std::string rest = Rest(answer, c.prefix);
        // Must stop here: "<silent>" has no comma and would count as one field, which would
        // satisfy most rows.
        ASSERT_FALSE(rest.starts_with("<")) << rest;
        EXPECT_EQ(SplitList(rest).size(), c.fields) << rest;
    }
}

TEST_F(SensorBankTest, ReadingsMoveWithTheClockAndRepeatAtTheSameTime) {
    SensorBank bank = MakeBank({"TcatPWR"});
    const std::string first = bank.Answer("@RRDW");
    EXPECT_EQ(bank.Answer("@RRDW"), first);
    now_ = 20.0;
    EXPECT_NE(bank.Answer("@RRDW"), first);
    EXPECT_NE(bank.Answer("@RRDT"), "");
}

// A settling gas starts off its mean and comes in without a swing: the reading moves one way
// only, and within about a minute of a 12 s time constant it holds still by the calibration
// page's limits (a 30 s window). It starts over when the instrument turns to the channel from
// another, not when the channel is chosen again.
TEST_F(SensorBankTest, ASettlingGasComesInAndHoldsStillWithinAMinute) {
    constexpr double kPeriod = 0.5;
    for (const char* type : {"Elchem", "Oksik", "OptoMIP", "Semi", "TcatPWR"}) {
        SCOPED_TRACE(type);
        // Two channels of the same type, so that the test can turn away from the first and come
        // back.
        SensorBank bank = MakeBank({type, type}, {.settlingSeconds = 12});
        // The span between the CL and CH values is the scale for the tolerances below.
        const double range = Number(bank.Value(1, "CH")) - Number(bank.Value(1, "CL"));
        // Sets the clock before asking and leaves it there, so later requests see the same time.
        const auto reading = [&](double t) {
            now_ = t;
            return Number(Rest(bank.Answer("@RRDT"), "@RADT"));
        };
        // At 1000 s more than 80 time constants have passed, so nothing is left of the starting
        // offset. The clock then goes back to 0 for the series.
        const double settled = reading(1000);
        std::vector<TimedValue> values;
        for (double t = 0; t <= 60; t += kPeriod) {
            values.push_back({t, reading(t)});
        }
        // The first reading lies 5% of the range off the mean, give or take half a percent.
        EXPECT_NEAR(std::abs(values.front().value - settled) / range, 0.05, 0.005);
        for (size_t i = 1; i < values.size(); ++i) {
            // The distance to the settled value may stay equal but must not grow, which rules out
            // a swing past it.
            ASSERT_LE(std::abs(values[i].value - settled), std::abs(values[i - 1].value - settled))
                << i;
        }
        const auto verdict = [&](size_t points) {
            return AssessStability(std::span(values).first(points), range, {}).verdict;
        };
        // 61 points at 0.5 s reach from 0 to 30 s. With a 12 s time constant about 8% of the
        // offset is left by then, but under 1% at 60 s.
        EXPECT_EQ(verdict(61), StabilityVerdict::Unstable);  // the first 30 s
        EXPECT_EQ(verdict(values.size()), StabilityVerdict::Stable);

        now_ = 100;
        // Channel 1 is already selected, so this must not restart the settling: the reading stays
        // at the settled value.
        EXPECT_EQ(bank.Answer("@MWCH 1"), "@MACH 1");
        EXPECT_NEAR(reading(100), settled, range * 0.001);
        EXPECT_EQ(bank.Answer("@MWCH 2"), "@MACH 2");
        EXPECT_EQ(bank.Answer("@MWCH 1"), "@MACH 1");
        // Coming back from channel 2 starts the settling over at the present time, so at 100 s the
        // reading equals the one first taken at 0.
        EXPECT_NEAR(reading(100), values.front().value, range * 0.001);
    }
}

// Calibrating at two points makes the sensor read those concentrations at those moments.
TEST_F(SensorBankTest, TwoPointCalibrationMovesTheSignalPointsConsistently) {
    for (const char* type : {"Elchem", "Semi"}) {
        SCOPED_TRACE(type);
        SensorBank bank = MakeBank({type});
        // Semi names its signal points S1 and S2, Elchem V1 and V2.
        const char* signal = std::string_view(type) == "Semi" ? "S" : "V";
        now_ = 10.0;
        EXPECT_EQ(bank.Answer("@CSC1 135790,2.0"), "@RAC1 2.0");
        // Kept to show later that calibrating the second point leaves the first one alone.
        const std::string point1 = bank.Value(1, std::string(signal) + "1");
        now_ = 40.0;
        EXPECT_EQ(bank.Answer("@CSC2 135790,25.0"), "@RAC2 25.0");
        EXPECT_NEAR(Number(Rest(bank.Answer("@RRDT"), "@RADT")), 25.0, 0.001);
        // Back at the moment of the first calibration the signal is the same again, so the sensor
        // must read 2.0 even though the second point was set in between.
        now_ = 10.0;
        EXPECT_NEAR(Number(Rest(bank.Answer("@RRDT"), "@RADT")), 2.0, 0.001);
        EXPECT_EQ(bank.Value(1, std::string(signal) + "1"), point1);
        EXPECT_EQ(bank.Value(1, "C2"), "25.0");
    }
}

TEST_F(SensorBankTest, WritesNeedTheAccessCodeOfTheirKind) {
    SensorBank bank = MakeBank({"Elchem"});
    // Remembered so that the check after the loop proves that no refused write got through.
    const std::string serial = bank.Value(1, "IS");
    const char* refused[] = {
        "@WMIS 000000,00001234",  // wrong code
        "@WMIS",                  // no code at all
        "@WMIS 135790,00001234",  // the calibration code on a manufacturer write
        "@WCAV 24681357,0",       // the manufacturer code on a calibration write
        "@CSC1 ,0.0",             // empty code
        "@WCL1 1,1",
    };
    for (const char* request : refused) {
        EXPECT_EQ(bank.Answer(request), kSimAccessDenied) << request;
    }
    EXPECT_EQ(bank.Value(1, "IS"), serial);
    EXPECT_EQ(bank.Answer("@WMIS 24681357,00001234"), "@RAIS 00001234");
    EXPECT_EQ(bank.Answer("@WCAV 135790,0"), "@RAAV 0");
    EXPECT_EQ(bank.Answer("@RRAV"), "@RAAV 0");
}

TEST_F(SensorBankTest, WritesKeepTheShapeOfTheirValue) {
    SensorBank bank = MakeBank({"Semi", "Elchem"});
    EXPECT_EQ(bank.Answer("@WCPI 135790,3.0,0.6,0.2"), "@RAPI 3.0,0.6,0.2");
    // With the right code but the wrong number of fields the bank stays silent; the access error
    // is for codes only. The value checked below is still the one written first.
    EXPECT_EQ(bank.Answer("@WCPI 135790,1,2"), "");
    EXPECT_EQ(bank.Answer("@WCTG 135790,"), "");
    EXPECT_EQ(bank.Answer("@WCAV 135790,1"), "");  // not a setting of this type
    EXPECT_EQ(bank.Value(1, "PI"), "3.0,0.6,0.2");
    bank.Answer("@MWCH 2");
    EXPECT_EQ(bank.Answer("@WCK2 135790,0.5"), "@RAK2 0.5");
    EXPECT_EQ(bank.Answer("@RRK2"), "@RAK2 0.5");
}

TEST_F(SensorBankTest, FactorySettingsAreSavedAndLoaded) {
    SensorBank bank = MakeBank({"Elchem"});
    bank.Answer("@WCRG 135790,5");
    // Saves the settings while RG is 5. Loading them with @WMMC brings 5 back over the later 7.
    // Saving takes the calibration code, loading the manufacturer's.
    EXPECT_EQ(bank.Answer("@CSMC 135790,1"), "@RAMC 1");
    bank.Answer("@WCRG 135790,7");
    EXPECT_EQ(bank.Answer("@WMMC 24681357,1"), "@RAMC 1");
    EXPECT_EQ(bank.Value(1, "RG"), "5");
}

TEST_F(SensorBankTest, HeaterLogLinesFollowTheLogParameters) {
    SensorBank bank = MakeBank({"Semi", "Elchem"});
    std::array<std::string, 3> fields;
    // With the log parameters a bank starts with, a line carries three fields separated by
    // semicolons.
    EXPECT_TRUE(SplitSemicolons(bank.Answer("@WCL1 135790,1"), fields));
    for (const std::string& field : fields) {
        EXPECT_GT(Number(field), 0.0) << field;
    }
    // After this change a line has a single field, so the semicolons must be gone.
    bank.Answer("@WCLP 135790,0,0,4,9");
    const std::string single = bank.Answer("@WCL1 135790,1");
    EXPECT_EQ(single.find(';'), std::string::npos);
    EXPECT_FALSE(single.empty());
    bank.Answer("@MWCH 2");
    EXPECT_EQ(bank.Answer("@WCL1 135790,1"), "");
}

// A run records a limited log: reading past its last line is refused with an error answer,
// and the next read, or a new run, starts from the first line.
TEST_F(SensorBankTest, HeaterLogEndsAfterItsRecordedLines) {
    SensorBank bank = MakeBank({"Semi"});
    // Log lines do not start with "@" but the error answer does, so the count stops at the
    // refusal. That refused read also rewinds the log for the next call. The cap of 1000 keeps a
    // log that never ends from looping forever.
    const auto linesToEnd = [&] {
        size_t lines = 0;
        for (; lines < 1000 && !bank.Answer("@WCL1 135790,1").starts_with("@"); ++lines) {
        }
        return lines;
    };
    const size_t recorded = linesToEnd();
    EXPECT_GT(recorded, 1U);
    EXPECT_LT(recorded, 1000U);
    EXPECT_EQ(linesToEnd(), recorded);
    // Leaves the log one line in. Writing TG begins a new run, so the full count must come back;
    // without the restart it would be one less.
    bank.Answer("@WCL1 135790,1");
    EXPECT_EQ(bank.Answer("@WCTG 135790,350"), "@RATG 350");
    EXPECT_EQ(linesToEnd(), recorded);
}

TEST_F(SensorBankTest, ListNamesExtraValuesWithGaps) {
    SensorBank bank = MakeBank({"Semi"});
    const std::vector<std::string> items = SplitList(Rest(bank.Answer("@MRDF"), "@MADF"));
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(items.size() % 2, 1u);  // the type, then name/value pairs
    EXPECT_EQ(items.front(), "Semi");
    bool noName = false;
    bool noValue = false;
    // Starts behind the type and steps over pairs, so i is always at a name and i + 1 at its
    // value. NS is looked for among the names, ND among the values.
    for (size_t i = 1; i + 1 < items.size(); i += 2) {
        noName = noName || items[i] == "NS";
        noValue = noValue || items[i + 1] == "ND";
    }
    EXPECT_TRUE(noName);
    EXPECT_TRUE(noValue);
}

// The resistance calibration brings the heater back to 20 degrees; two heaters answer four.
TEST_F(SensorBankTest, ResistanceCalibrationStoresTheNormalValue) {
    SensorBank bank = MakeBank({"Semi", "TcatPWR"});
    // The size of the vector tells SplitFields how many fields to expect: two for one heater, four
    // for two.
    std::vector<std::string> results(2);
    ASSERT_TRUE(SplitFields(Rest(bank.Answer("@CSR0 135790,20"), "@RAR0"), results));
    // Calibrated at 20 degrees, the normal value and the measured one are the same.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(Rest(bank.Answer("@RRR0"), "@RAR0"), results[0]);
    bank.Answer("@MWCH 2");
    std::vector<std::string> four(4);
    ASSERT_TRUE(SplitFields(Rest(bank.Answer("@CSR0 135790,120"), "@RAR0"), four));
    // At 120 degrees the normal value, first of each pair, is lower than the measured one. @RRR0
    // then answers the normal values alone, fields 0 and 2.
    EXPECT_LT(Number(four[0]), Number(four[1]));
    EXPECT_EQ(Rest(bank.Answer("@RRR0"), "@RAR0"), four[0] + "," + four[2]);
}

TEST_F(SensorBankTest, HeaterTemperatureFollowsTheHeaterSwitch) {
    SensorBank bank = MakeBank({"Semi"});
    EXPECT_NEAR(Number(Rest(bank.Answer("@RRTH"), "@RATH")), 350.0, 2.0);
    EXPECT_EQ(bank.Answer("@WCWH 135790,0"), "@RAWH 0");
    // The clock has not moved, so switching off acts at once: TH drops to what @RRST answers and
    // the power to 0.
    EXPECT_EQ(Rest(bank.Answer("@RRTH"), "@RATH"), Rest(bank.Answer("@RRST"), "@RAST"));
    EXPECT_EQ(Rest(bank.Answer("@RRPW"), "@RAPW"), "0");
}

}  // namespace
