/*
 * Turns command lines into simulator options and checks what the simulator would be built from.
 * ParseSimOptions returns options together with an error text, and an empty text means the line
 * was accepted, so the tests check it before relying on the options of longer lines. Accepted
 * options then go on to AnswerPacingOf, which gives the timing of one link, and to ScenarioOf,
 * which gives the instrument's starting state with its journal rings.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sim/sim_options.h"
#include "sim/simulated_instrument.h"

namespace {

TEST(SimOptions, ReadsEndpointsUnitFillsAndFaults) {
    // A fault is written as kind, then ":value" and ":gap" where the kind takes them, then
    // ",times", then "@register" and "+after". Parts left out have defaults: "split:2:15" has no
    // count and lasts until cleared, and "short:4,2" names no register and so applies to any, with
    // after at 0. Numbers may be decimal or hexadecimal. Repeated --fill and --fault options add
    // up in the order given.
    const auto result = sim::ParseSimOptions(
        {"--tcp", "0", "--rtu", "--unit", "64", "--fill", "0x800:2:7", "--fill", "16:4", "--fault",
         "exception:0x0B,3", "--fault", "split:2:15", "--fault", "short:4,2", "--fault",
         "no-answer,1@0x090E+1", "--quiet-gap", "5"});
    ASSERT_EQ(result.error, "");
    const sim::SimOptions& o = result.options;
    EXPECT_EQ(o.tcpPort, 0);
    EXPECT_TRUE(o.rtu);
    EXPECT_EQ(o.unit, 64);
    ASSERT_EQ(o.fills.size(), 2U);
    EXPECT_EQ(o.fills[0].start, 0x800);
    EXPECT_EQ(o.fills[0].count, 2U);
    EXPECT_EQ(o.fills[0].value, 7);
    // "16:4" gives no value, which is kept apart from a given value of 0.
    EXPECT_FALSE(o.fills[1].value.has_value());
    ASSERT_EQ(o.faults.size(), 4U);
    EXPECT_EQ(o.faults[0].kind, sim::FaultKind::Exception);
    EXPECT_EQ(o.faults[0].value, 0x0B);
    EXPECT_EQ(o.faults[0].times, 3);
    EXPECT_EQ(o.faults[1].kind, sim::FaultKind::Split);
    EXPECT_EQ(o.faults[1].value, 2);
    EXPECT_EQ(o.faults[1].gapMs, 15);
    EXPECT_EQ(o.faults[1].times, sim::kUntilCleared);
    EXPECT_EQ(o.faults[2].kind, sim::FaultKind::Short);
    EXPECT_EQ(o.faults[2].value, 4);
    EXPECT_EQ(o.faults[2].times, 2);
    EXPECT_EQ(o.faults[2].firstRegister, sim::kAnyRegister);
    EXPECT_EQ(o.faults[3].kind, sim::FaultKind::NoAnswer);
    EXPECT_EQ(o.faults[3].times, 1);
    EXPECT_EQ(o.faults[3].firstRegister, 0x090E);
    EXPECT_EQ(o.faults[3].after, 1);
    EXPECT_EQ(o.faults[2].after, 0);
    EXPECT_EQ(o.quietGap, std::chrono::milliseconds{5});
}

TEST(SimOptions, ChoosesTheInstrumentUnlessFillsAskForPlainMemory) {
    const auto byDefault = sim::ParseSimOptions({"--tcp", "0"}).options;
    EXPECT_FALSE(byDefault.plain);
    EXPECT_TRUE(byDefault.demo);
    EXPECT_TRUE(byDefault.extendedFirmware);
    EXPECT_FALSE(byDefault.channels.has_value());
    EXPECT_FALSE(byDefault.settlingGasSeconds.has_value());

    const auto chosen =
        sim::ParseSimOptions({"--tcp", "0", "--scenario", "quiet", "--firmware", "short",
                              "--channels", "3", "--device-code", "Abcd0001"});
    ASSERT_EQ(chosen.error, "");
    EXPECT_FALSE(chosen.options.demo);
    EXPECT_FALSE(chosen.options.extendedFirmware);
    EXPECT_EQ(chosen.options.channels, 3U);
    EXPECT_EQ(chosen.options.deviceCode, "Abcd0001");

    // The time constant is a number as typed in a field, a decimal comma too.
    for (const auto& [text, seconds] :
         {std::pair{"12", 12.0}, std::pair{"0,5", 0.5}, std::pair{"2.5", 2.5}}) {
        // Both decimal marks must give the same kind of number: "0,5" is 0.5, not 0 or 5.
        const auto settling = sim::ParseSimOptions({"--tcp", "0", "--settling-gas", text});
        ASSERT_EQ(settling.error, "") << text;
        EXPECT_EQ(settling.options.settlingGasSeconds, seconds) << text;
    }

    // A fill alone switches to plain memory, without --plain being given.
    EXPECT_TRUE(sim::ParseSimOptions({"--tcp", "0", "--fill", "0:1"}).options.plain);
    EXPECT_TRUE(sim::ParseSimOptions({"--tcp", "0", "--plain"}).options.plain);
}

TEST(SimOptions, RefusesWhatItCannotServe) {
    // Each row should be wrong in one respect, so that its refusal proves one rule. The first two
    // name no link at all. Others go just past a limit: 0x10000 does not fit a 16-bit register
    // address, 4294967296 does not fit a 32-bit capacity, and 3601 is one above the longest
    // settling time. Some options are valid alone and refused together, such as two channels with
    // three sensors, or short firmware with an events capacity of 100.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"--unit", "3"},
        {"--tcp"},
        {"--tcp", "70000"},
        {"--tcp", "0", "--unit", "0"},
        {"--tcp", "0", "--fill", "5"},
        {"--tcp", "0", "--fill", "5:0"},
        {"--tcp", "0", "--fill", "5:1:x"},
        {"--tcp", "0", "--fault", "exception"},
        {"--tcp", "0", "--fault", "exception:200"},
        {"--tcp", "0", "--fault", "split:4"},
        {"--tcp", "0", "--fault", "no-answer,0"},
        {"--tcp", "0", "--fault", "thunder"},
        {"--tcp", "0", "--fault", "short"},
        {"--tcp", "0", "--fault", "short:0"},
        {"--tcp", "0", "--fault", "no-answer@"},
        {"--tcp", "0", "--fault", "no-answer@0x10000"},
        {"--tcp", "0", "--fault", "no-answer@1@2"},
        {"--tcp", "0", "--fault", "no-answer@1+"},
        {"--tcp", "0", "--fault", "no-answer@1+2+3"},
        {"--tcp", "0", "--verbose"},
        {"--tcp", "0", "--scenario", "chaos"},
        {"--tcp", "0", "--firmware", "medium"},
        {"--tcp", "0", "--channels", "9"},
        {"--tcp", "0", "--channels", "0"},
        {"--tcp", "0", "--channels", "2", "--sensors", "Semi,Semi,Semi"},
        {"--tcp", "0", "--device-code", ""},
        {"--tcp", "0", "--journal", "events=0:5"},
        {"--tcp", "0", "--journal", "events=576"},
        {"--tcp", "0", "--journal", "events=576:-1"},
        {"--tcp", "0", "--journal", "events=4294967296:1"},
        {"--tcp", "0", "--journal", "alarms=576:5"},
        {"--tcp", "0", "--journal", "576:5"},
        {"--tcp", "0", "--firmware", "short", "--journal", "events=100:5"},
        {"--rtu", "--line-rate", "--baud", "0"},
        {"--rtu", "--baud", "fast"},
        {"--rtu", "--turnaround", "-1"},
        {"--rtu", "--turnaround"},
        {"--tcp", "0", "--settling-gas", "0"},
        {"--tcp", "0", "--settling-gas", "3601"},
        {"--tcp", "0", "--settling-gas", "soon"},
    };
    for (const auto& args : refused) {
        std::string joined;
        for (const auto& a : args) {
            joined += a + " ";
        }
        EXPECT_NE(sim::ParseSimOptions(args).error, "") << joined;
    }
    // Help is recognised without a link, although other command lines need one.
    EXPECT_TRUE(sim::ParseSimOptions({"--help"}).options.help);
}

// FILL records written from empty into a ring that keeps one slot free.
// With --line-rate the serial link sends a byte every ten bit times after 5 ms unless told
// otherwise; the TCP link has no line rate but takes a given turnaround; without either
// option both answer at once, as before.
TEST(SimOptions, LineRateAndTurnaroundPaceTheAnswers) {
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    const auto plain = sim::ParseSimOptions({"--tcp", "0", "--rtu"});
    ASSERT_EQ(plain.error, "");
    // Zero for both times means that answers are not held back.
    for (const bool serial : {true, false}) {
        EXPECT_EQ(sim::AnswerPacingOf(plain.options, serial).turnaround.count(), 0);
        EXPECT_EQ(sim::AnswerPacingOf(plain.options, serial).byteTime.count(), 0);
    }
    const auto wire =
        sim::ParseSimOptions({"--tcp", "0", "--rtu", "--line-rate", "--baud", "9600"});
    ASSERT_EQ(wire.error, "");
    const sim::AnswerPacing serial = sim::AnswerPacingOf(wire.options, true);
    EXPECT_EQ(serial.turnaround, milliseconds(5));
    // Ten bits at 9600 baud take 1,041,666.67 ns, and the fraction is cut off, not rounded. At
    // 115200 baud below, 86,805.56 ns likewise becomes 86,805.
    EXPECT_EQ(serial.byteTime, nanoseconds(1'041'666));
    EXPECT_EQ(sim::AnswerPacingOf(wire.options, false).byteTime.count(), 0);

    const auto fast = sim::ParseSimOptions(
        {"--tcp", "0", "--rtu", "--line-rate", "--baud", "115200", "--turnaround", "2"});
    ASSERT_EQ(fast.error, "");
    EXPECT_EQ(sim::AnswerPacingOf(fast.options, true).turnaround, milliseconds(2));
    EXPECT_EQ(sim::AnswerPacingOf(fast.options, true).byteTime, nanoseconds(86'805));
    // An explicit turnaround reaches the TCP link too, while the byte time stays with the serial
    // one.
    EXPECT_EQ(sim::AnswerPacingOf(fast.options, false).turnaround, milliseconds(2));
}

TEST(SimOptions, JournalRingsFollowCapacityAndFill) {
    struct Case {
        uint32_t capacity;
        uint64_t fill;
        std::array<uint32_t, 3> words;  // first, next, capacity
    };
    // Next is the fill modulo the capacity. First stays 0 until the ring is full, at one record
    // below capacity, and from then on is the slot after next. For 576:575 that gives 0 and 575,
    // and for 576:700 next is 700 - 576 = 124 and first 125. With a capacity of 1 both wrap to 0,
    // so the ring never holds a record.
    const Case cases[] = {
        {576, 0, {0, 0, 576}},   {576, 120, {0, 120, 576}},   {576, 575, {0, 575, 576}},
        {576, 576, {1, 0, 576}}, {576, 700, {125, 124, 576}}, {16000, 48000, {1, 0, 16000}},
        {1, 5, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim::RingDescriptor(c.capacity, c.fill), c.words) << c.capacity << ":" << c.fill;
    }

    const auto parsed = sim::ParseSimOptions(
        {"--tcp", "0", "--journal", "events=576:700", "--journal", "averages=0x40:3"});
    ASSERT_EQ(parsed.error, "");
    const sim::InstrumentScenario scenario = sim::ScenarioOf(parsed.options);
    // Three words per journal, in the order events, measurements, averages. 0x40 is the capacity
    // of 64 at the end, and its 3 records leave first at 0.
    const std::array<uint32_t, 9> expected = {125, 124, 576, 0, 3000, 16000, 0, 3, 64};
    EXPECT_EQ(scenario.journals, expected);  // measurements as the scenario has them

    const auto fixed = sim::ParseSimOptions(
        {"--tcp", "0", "--firmware", "short", "--journal", "measurements=16000:20000"});
    ASSERT_EQ(fixed.error, "");
    // Index 3 is the first word of measurements: 20000 records in 16000 slots put next at 4000, so
    // the oldest kept record is at 4001.
    EXPECT_EQ(sim::ScenarioOf(fixed.options).journals[3], 4001U);
}

}  // namespace
