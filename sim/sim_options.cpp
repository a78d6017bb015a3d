/*
 * Turns the simulator's command line into SimOptions. ParseSimOptions walks the arguments once:
 * plain flags are set in place, while options with a value go through the WithArgument table to a
 * parser that writes into the options and returns an error text, empty on success. The first error
 * ends the walk. Rules that span several options are checked after it, so the order of the options
 * on the command line does not matter to them. AnswerPacingOf later derives the timing of each
 * link from the finished options.
 */
#include "sim/sim_options.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>

#include "sim/instrument_registers.h"
#include "text/typed_number.h"
#include "text/whole_number.h"

namespace sim {

namespace {

// One accepted --fault name. The argument count is exact: ParseFault takes "split:3:20" for a row
// with two arguments and refuses "split:3".
struct FaultName {
    const char* name;
    FaultKind kind;
    size_t arguments;  // value, then gap
};

constexpr FaultName kFaultNames[] = {
    {"no-answer", FaultKind::NoAnswer, 0},   {"bad-crc", FaultKind::BadCrc, 0},
    {"wrong-unit", FaultKind::WrongUnit, 0}, {"stale-tid", FaultKind::StaleTransaction, 0},
    {"split", FaultKind::Split, 2},          {"exception", FaultKind::Exception, 1},
    {"delay", FaultKind::Delay, 1},          {"drop", FaultKind::Drop, 0},
    {"short", FaultKind::Short, 1},
};

// Empty pieces are kept, so callers can refuse a missing value by its position: "a::b" gives "a",
// "" and "b". An empty text gives no parts at all, which is why callers test for an empty result
// before they use the first part.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        parts.push_back(part);
    }
    // getline yields nothing after a final separator, so the last empty piece is added by hand:
    // "Semi," gives "Semi" and "".
    if (!text.empty() && text.back() == separator) {
        parts.emplace_back();
    }
    return parts;
}

// Callers cast the result to narrower types without another check, so the bounds they pass must
// fit the type they store into.
std::optional<long> Number(const std::string& text, long low, long high) {
    const auto value = WholeNumber(text, low, high);
    return value ? std::optional<long>(static_cast<long>(*value)) : std::nullopt;
}

// "100:4:7" defines four registers from 100 holding 7; "100:4" leaves the value empty, so each
// register holds its own address. The count goes up to 0x10000, the whole address space from
// register 0, which is one more than 16 bits can hold. Repeated options add up in the list.
std::string ParseFill(const std::string& text, SimOptions& options) {
    const auto parts = SplitAt(text, ':');
    const auto start = parts.size() >= 2 ? Number(parts[0], 0, 0xFFFF) : std::nullopt;
    const auto count = parts.size() >= 2 ? Number(parts[1], 1, 0x10000) : std::nullopt;
    const auto value = parts.size() == 3 ? Number(parts[2], 0, 0xFFFF) : std::nullopt;
    // With three parts a missing number means a bad VALUE, not an omitted one, so the two cases
    // are told apart by the number of parts.
    if (!start || !count || parts.size() > 3 || (parts.size() == 3 && !value)) {
        return "bad --fill " + text + ", expected START:COUNT[:VALUE]";
    }
    RegisterFill fill{static_cast<uint16_t>(*start), static_cast<uint32_t>(*count), {}};
    if (value) {
        fill.value = static_cast<uint16_t>(*value);
    }
    options.fills.push_back(fill);
    // Fills apply to the plain memory, so giving one selects it without --plain.
    options.plain = true;
    return {};
}

// NAME[:VALUE[:GAP]][,TIMES][@REGISTER[+AFTER]]
std::string ParseFault(const std::string& text, SimOptions& options) {
    // The text is taken apart from the outside in: "@" splits off the target, "," the repeat
    // count, ":" the arguments. "split:3:20,2@100+5" becomes kind Split with value 3, gapMs 20,
    // times 2, firstRegister 100 and after 5. The fault joins the list only when every piece was
    // accepted.
    const std::string error = "bad --fault " + text;
    const auto byAt = SplitAt(text, '@');
    if (byAt.empty() || byAt.size() > 2) {
        return error;
    }
    const auto target = byAt.size() == 2 ? SplitAt(byAt[1], '+') : std::vector<std::string>{};
    const auto firstRegister = !target.empty() ? Number(target[0], 0, 0xFFFF) : std::nullopt;
    const auto after = target.size() == 2 ? Number(target[1], 0, 1'000'000) : std::nullopt;
    // Once there is an "@", a register must follow: "drop@" leaves the target without parts and is
    // refused here.
    if (byAt.size() == 2 &&
        (!firstRegister || target.size() > 2 || (target.size() == 2 && !after))) {
        return error;
    }
    const auto byComma = SplitAt(byAt[0], ',');
    // For "@5" nothing stands before the "@", so byComma is empty and must not be indexed; the
    // empty parts then match no name.
    const auto parts = SplitAt(byComma.empty() ? std::string{} : byComma[0], ':');
    const FaultName* name = nullptr;
    for (const auto& candidate : kFaultNames) {
        if (!parts.empty() && parts[0] == candidate.name) {
            name = &candidate;
        }
    }
    // The null test has to come first, because the last condition reads through name.
    if (name == nullptr || byComma.size() > 2 || parts.size() != 1 + name->arguments) {
        return error;
    }
    Fault fault = Fault::Of(name->kind);
    // Without a target the fault applies to any register and lets no request pass first.
    fault.firstRegister = firstRegister ? static_cast<int>(*firstRegister) : kAnyRegister;
    fault.after = after ? static_cast<int>(*after) : 0;
    if (byComma.size() == 2) {
        const auto times = Number(byComma[1], 1, 1'000'000);
        if (!times) {
            return error;
        }
        fault.times = static_cast<int>(*times);
    }
    // Only a delay may be 0 in its first argument. The upper bound also covers the gap, which may
    // be 0 and which only "split" has.
    const long low = name->kind == FaultKind::Delay ? 0 : 1;
    const long high = name->kind == FaultKind::Exception ? 0x7F : 600'000;
    // Part 0 is the name, part 1 the value and part 2 the gap; kinds without arguments skip the
    // loop.
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto number = Number(parts[i], i == 1 ? low : 0, high);
        if (!number) {
            return error;
        }
        (i == 1 ? fault.value : fault.gapMs) = static_cast<int>(*number);
    }
    options.faults.push_back(fault);
    return {};
}

// The position of a name is its index in SimOptions::journals and picks its descriptor in
// CheckShortFirmwareJournals, so the order must stay events, measurements, averages.
constexpr const char* kJournalNames[kJournalCount] = {"events", "measurements", "averages"};

// NAME=CAPACITY:FILL
std::string ParseJournal(const std::string& text, SimOptions& options) {
    // Without "=" the whole text becomes the name and no numbers are parsed, so even a known name
    // is refused for want of a capacity. "averages=64:70" sets index 2 to capacity 64 and fill 70,
    // a ring that has wrapped.
    const size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    const auto numbers = equals == std::string::npos ? std::vector<std::string>{}
                                                     : SplitAt(text.substr(equals + 1), ':');
    const auto capacity = numbers.size() == 2 ? Number(numbers[0], 1, UINT32_MAX) : std::nullopt;
    const auto fill = numbers.size() == 2 ? Number(numbers[1], 0, LONG_MAX) : std::nullopt;
    const auto* known = std::find(std::begin(kJournalNames), std::end(kJournalNames), name);
    if (known == std::end(kJournalNames) || !capacity || !fill) {
        return "bad --journal " + text +
               ", expected events|measurements|averages=CAPACITY:FILL with CAPACITY at least 1";
    }
    // A second --journal for the same name replaces the first, unlike --fill and --fault, which
    // collect.
    options.journals[static_cast<size_t>(known - std::begin(kJournalNames))] =
        JournalFill{static_cast<uint32_t>(*capacity), static_cast<uint64_t>(*fill)};
    return {};
}

// The older firmware reports no capacities: the tool knows them, so they cannot change.
std::string CheckShortFirmwareJournals(const SimOptions& options) {
    // A default scenario supplies the fixed capacities. Its journal descriptors lie flat, three
    // values to a journal with the capacity last, so the capacities are at indexes 2, 5 and 8.
    // Only the capacity is compared: the fill may still be chosen with the short firmware.
    const InstrumentScenario fixed;
    for (size_t journal = 0; journal < kJournalCount; ++journal) {
        const auto& ring = options.journals[journal];
        if (!options.extendedFirmware && ring &&
            ring->capacity != fixed.journals[3 * journal + 2]) {
            return std::string("--firmware short keeps the fixed capacity of the ") +
                   kJournalNames[journal] + " journal, " +
                   std::to_string(fixed.journals[3 * journal + 2]);
        }
    }
    return {};
}

// Sets one option from its argument; returns an error text or empty.
using ArgumentParser = std::function<std::string(const std::string&, SimOptions&)>;

// Port 0 is accepted and still counts as given, because tcpPort then holds a value; "--tcp 0"
// therefore passes the check for something to serve.
std::string ParsePort(const std::string& text, SimOptions& options) {
    const auto port = Number(text, 0, 0xFFFF);
    if (!port) {
        return "bad --tcp " + text;
    }
    options.tcpPort = static_cast<uint16_t>(*port);
    return {};
}

// Modbus gives single devices the addresses 1 to 247; 0 is the broadcast address and the ones
// above 247 are reserved.
std::string ParseUnit(const std::string& text, SimOptions& options) {
    const auto unit = Number(text, 1, 247);
    if (!unit) {
        return "bad --unit " + text + ", expected 1..247";
    }
    options.unit = static_cast<uint8_t>(*unit);
    return {};
}

std::string ParseGap(const std::string& text, SimOptions& options) {
    const auto gap = Number(text, 1, 10'000);
    if (!gap) {
        return "bad --quiet-gap " + text;
    }
    options.quietGap = std::chrono::milliseconds{*gap};
    return {};
}

std::string ParseBaud(const std::string& text, SimOptions& options) {
    const auto baud = Number(text, 300, 4'000'000);
    if (!baud) {
        return "bad --baud " + text + ", expected 300..4000000";
    }
    options.baud = static_cast<int32_t>(*baud);
    return {};
}

// Zero is a real choice here: it gives turnaround a value and so overrides the 5 ms that
// --line-rate would otherwise bring.
std::string ParseTurnaround(const std::string& text, SimOptions& options) {
    const auto ms = Number(text, 0, 10'000);
    if (!ms) {
        return "bad --turnaround " + text + ", expected 0..10000";
    }
    options.turnaround = std::chrono::milliseconds{*ms};
    return {};
}

// The instrument has up to eight sensor channels.
constexpr size_t kMaxSensors = 8;

// The position in the list is the channel, so an empty name, as in "Semi,,Oksik", is refused
// instead of skipped. The names themselves are not checked here.
std::string ParseSensors(const std::string& text, SimOptions& options) {
    const auto types = SplitAt(text, ',');
    if (types.empty() || types.size() > kMaxSensors ||
        std::any_of(types.begin(), types.end(), [](const auto& t) { return t.empty(); })) {
        return "bad --sensors " + text + ", expected 1 to 8 type names separated by commas";
    }
    options.sensors = types;
    return {};
}

// There must be exactly one ":", so neither code can contain that character.
std::string ParseSensorCodes(const std::string& text, SimOptions& options) {
    const auto codes = SplitAt(text, ':');
    if (codes.size() != 2 || codes[0].empty() || codes[1].empty()) {
        return "bad --sensor-codes " + text + ", expected MANUFACTURER:CALIBRATION";
    }
    options.manufacturerCode = codes[0];
    options.calibrationCode = codes[1];
    return {};
}

// Both limits are accepted values. The lower one keeps the time constant above zero, as
// SimSensor::Gas divides by it. The error text and the usage text spell these numbers out and have
// to change with them.
constexpr double kShortestSettling = 0.1;
constexpr double kLongestSettling = 3600;

std::string ParseSettlingGas(const std::string& text, SimOptions& options) {
    const auto seconds = TypedNumber(text, NumberKind::kFraction);
    if (!seconds || *seconds < kShortestSettling || *seconds > kLongestSettling) {
        return "bad --settling-gas " + text + ", expected 0.1..3600 seconds";
    }
    options.settlingGasSeconds = *seconds;
    return {};
}

std::string ParseScenario(const std::string& text, SimOptions& options) {
    if (text != "demo" && text != "quiet") {
        return "bad --scenario " + text + ", expected demo or quiet";
    }
    options.demo = text == "demo";
    return {};
}

std::string ParseFirmware(const std::string& text, SimOptions& options) {
    if (text != "short" && text != "long") {
        return "bad --firmware " + text + ", expected short or long";
    }
    options.extendedFirmware = text == "long";
    return {};
}

// The upper bound is shared with --sensors, while the error text names the 8 itself.
std::string ParseChannels(const std::string& text, SimOptions& options) {
    const auto channels = Number(text, 1, static_cast<long>(kMaxSensors));
    if (!channels) {
        return "bad --channels " + text + ", expected 1..8";
    }
    options.channels = static_cast<size_t>(*channels);
    return {};
}

// An empty code is refused, so leaving the option out is the one way to get the built-in code.
std::string ParseDeviceCode(const std::string& text, SimOptions& options) {
    if (text.empty()) {
        return "--device-code needs a code";
    }
    options.deviceCode = text;
    return {};
}

// The table is built on the first call and kept. A new option with a value needs a parser and a
// row here, and its description in SimUsage.
const std::map<std::string, ArgumentParser>& WithArgument() {
    static const std::map<std::string, ArgumentParser> parsers = {
        {"--tcp", ParsePort},
        {"--unit", ParseUnit},
        {"--baud", ParseBaud},
        {"--turnaround", ParseTurnaround},
        {"--fill", ParseFill},
        {"--fault", ParseFault},
        {"--journal", ParseJournal},
        {"--quiet-gap", ParseGap},
        {"--sensors", ParseSensors},
        {"--sensor-codes", ParseSensorCodes},
        {"--scenario", ParseScenario},
        {"--firmware", ParseFirmware},
        {"--channels", ParseChannels},
        {"--device-code", ParseDeviceCode},
        {"--settling-gas", ParseSettlingGas},
    };
    return parsers;
}

}  // namespace

// The arguments must come without the program name, which would be reported as an unknown option.
// On an error the options hold whatever was set before it, so a caller has to look at the error
// first.
SimOptionsResult ParseSimOptions(const std::vector<std::string>& args) {
    SimOptionsResult result;
    for (size_t i = 0; i < args.size() && result.error.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.options.help = true;
        } else if (arg == "--rtu") {
            result.options.rtu = true;
        } else if (arg == "--line-rate") {
            result.options.lineRate = true;
        } else if (arg == "--plain") {
            result.options.plain = true;
        } else if (const auto parser = WithArgument().find(arg); parser != WithArgument().end()) {
            // The next argument is consumed as the value whatever it looks like: "--device-code
            // --rtu" stores "--rtu" as the code and does not turn the serial link on.
            result.error = i + 1 < args.size() ? parser->second(args[++i], result.options)
                                               : arg + " needs a value";
        } else {
            result.error = "unknown option " + arg;
        }
    }
    const SimOptions& o = result.options;
    // --help is exempt, so it works as the only argument.
    if (result.error.empty() && !o.help && !o.tcpPort && !o.rtu) {
        result.error = "nothing to serve: give --tcp PORT and/or --rtu";
    }
    // The two counts can disagree only when both were given: "--channels 3 --sensors Semi,Oksik"
    // is refused, as 3 is not 2.
    if (result.error.empty() && o.channels && !o.sensors.empty() &&
        *o.channels != o.sensors.size()) {
        result.error = "--channels and --sensors disagree on the number of channels";
    }
    if (result.error.empty()) {
        // This waits until the walk is over because --firmware may follow --journal on the command
        // line.
        result.error = CheckShortFirmwareJournals(o);
    }
    return result;
}

namespace {
// The processing delay that --line-rate brings when --turnaround is not given.
constexpr std::chrono::milliseconds kLineTurnaround{5};
}

// The turnaround applies to both links, the byte time to the serial one alone. With just
// --line-rate, each link waits 5 ms before an answer and the serial link also spaces its bytes for
// 9600 baud; adding "--turnaround 0" removes the wait and keeps the spacing.
AnswerPacing AnswerPacingOf(const SimOptions& options, bool serial) {
    AnswerPacing pacing;
    pacing.turnaround = options.turnaround.value_or(
        options.lineRate ? kLineTurnaround : std::chrono::milliseconds{0});
    if (serial && options.lineRate) {
        pacing.byteTime = AnswerPacing::ByteTimeAt(options.baud);
    }
    return pacing;
}

// Defaults and ranges are written out in this text, so a change to SimOptions, to a parser's
// bounds or to kLineTurnaround has to be repeated here.
std::string SimUsage() {
    return R"(usage: tarvik-sim [--tcp PORT] [--rtu] [options]
Simulated Tarvik-M instrument, Modbus side. Runs until SIGINT or SIGTERM.

  --tcp PORT           serve Modbus TCP on 127.0.0.1:PORT (0 picks a free port);
                       prints "tcp 127.0.0.1:PORT"
  --rtu                serve Modbus RTU on a pseudo-terminal; prints "rtu PATH"
  --unit N             unit address, 1..247 (default 1)
  --scenario demo|quiet
                       demo (default): channel 2 crosses its thresholds, channel 3
                       is faulty, channel 4 is switched off; quiet: all healthy
  --firmware short|long
                       firmware version below 0x20000 (short journal descriptors)
                       or above it (paged journals, the default)
  --journal NAME=CAPACITY:FILL
                       the ring of journal NAME (events, measurements or averages):
                       CAPACITY records, FILL records written into it from empty;
                       a ring holds at most CAPACITY - 1 records, so FILL from
                       CAPACITY on gives a wrapped ring (default: events 576:120,
                       measurements 16000:3000, averages 64:40); --firmware short
                       keeps the capacities 576, 16000 and 64
  --channels N         channels of the instrument, 1..8 (default: as many as
                       --sensors names, else 8)
  --device-code CODE   the code that opens the write lock (default: the tool's
                       built-in device code)
  --plain              a plain register memory instead of the instrument
  --fill START:COUNT[:VALUE]
                       plain memory: define COUNT registers from START holding
                       VALUE, or without VALUE each its own address; registers
                       not defined answer "illegal data address" (numbers may be
                       given as 0x..)
  --quiet-gap MS       silence that ends unfinished RTU input (default 20)
  --line-rate          on the RTU link, take each request as heard once its bytes
                       would have crossed the line and send the answers' bytes at
                       the line's rate (ten bit times a byte), as a wire does; a
                       request that begins before the line has been silent for
                       the frame gap (3.5 characters, 1.75 ms above 19200 bit/s),
                       while an answer is still due, or right behind another
                       request goes unanswered
  --baud N             the line's rate for --line-rate (default 9600)
  --turnaround MS      processing delay before each answer, on both links
                       (default 5 with --line-rate, else 0)
  --fault NAME[:ARGS][,K][@REGISTER[+AFTER]]
                       spoil the next K requests, or all without K (with
                       REGISTER only those whose first register it is, after
                       AFTER of them passed):
                         no-answer, bad-crc, wrong-unit, stale-tid, drop,
                         exception:CODE, delay:MS, split:BYTES:GAP_MS,
                         short:REGISTERS (register reads answer that many
                         registers fewer than asked)
  --sensors TYPE[,TYPE...]
                       one simulated sensor per channel, channel 1 first, answering
                       text lines: Elchem, ElchLP, Oksik, OptoMIP, SemiCycl, Semi,
                       TcatBrdg, TcatPWR; any other name measures concentration only
                       (default for the instrument: a mix of these types)
  --sensor-codes MANUFACTURER:CALIBRATION
                       access codes the sensors accept (default: the tool's
                       built-in codes)
  --settling-gas SECONDS
                       the gas no longer swings: it starts 5 % of the range above
                       its mean, again whenever the instrument turns to a sensor's
                       channel from another, and approaches the mean with this time
                       constant (0.1..3600); with 12 the reading settles within
                       about a minute
  --help               this text
  --version            the program's version
)";
}

}  // namespace sim
