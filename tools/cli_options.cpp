/*
 * Turns the words of the command line into one CliOptions, which the parsers here fill in step by
 * step. ParseCliOptions takes the leading options through a table of parsers, passes the rest to
 * ParseCliCommand, and then checks that the chosen command has the link it needs. Errors travel as
 * text: an empty string means success, and the first message stops the parsing. TakeDeviceCode is
 * a separate step for after parsing, since it may read a file and the environment. CliUsage holds
 * the help text, which is written by hand and not derived from the parsers.
 */
#include "tools/cli_options.h"

#include <arpa/inet.h>

#include <fstream>
#include <functional>
#include <map>

#include "domain/quantity.h"
#include "text/whole_number.h"
#include "tools/calibrate_command.h"
#include "tools/fleet_command.h"
#include "tools/history_commands.h"
#include "tools/poll_command.h"
#include "tools/profile_commands.h"
#include "tools/sensor_commands.h"

namespace {

// One minute. PauseParser's message spells the same limit out as "0..60000", so the two must
// change together; the limit also keeps the later cast to int lossless.
constexpr int64_t kMaxPauseMs = 60'000;

using ArgumentParser = std::function<std::string(const std::string&, CliOptions&)>;

// Like the other option parsers here, it returns the message for the user, or an empty string when
// the value was taken, and changes the options only in the latter case. Whether the path exists is
// not checked at this point. An empty value can really arrive, for instance from an unset shell
// variable in quotes.
std::string ParseSerial(const std::string& text, CliOptions& o) {
    if (text.empty()) {
        return "--serial needs a device path";
    }
    o.serialPath = text;
    return {};
}

// The permitted rates live in the quantity's definition, not here. Its refusal text is passed on
// to the user, so the message follows the definition when that changes.
std::string ParseBaud(const std::string& text, CliOptions& o) {
    const QuantityCheck baud = CheckQuantityText(FixedQuantity(QuantityId::kBaudRate), text);
    if (!baud) {
        return "bad --baud " + text + ": " + baud.refusal;
    }
    // The value is read only after the check above has passed; a refused text has returned by
    // then.
    o.baud = static_cast<int32_t>(*baud.value);
    return {};
}

std::string ParseTcp(const std::string& text, CliOptions& o) {
    const size_t colon = text.rfind(':');
    // Without a colon the host becomes empty and the port stays unset, so the check below refuses
    // the text with the same message as for a bad address.
    const std::string host = text.substr(0, colon == std::string::npos ? 0 : colon);
    // Port 0 is refused along with anything above 65535, which makes the cast to uint16_t below
    // lossless.
    const auto port =
        colon == std::string::npos ? std::nullopt : WholeNumber(text.substr(colon + 1), 1, 0xFFFF);
    in_addr address{};
    const bool known = host == "localhost" || inet_pton(AF_INET, host.c_str(), &address) == 1;
    if (!port || !known) {
        return "bad --tcp " + text + ", expected IPV4-ADDRESS:PORT";
    }
    // Both branches store host byte order: INADDR_LOOPBACK is already in that order (0x7F000001),
    // while inet_pton writes network order and needs ntohl. LinkText in the history code converts
    // back with htonl, so storing the raw value here would show a reversed address on
    // little-endian machines.
    o.tcpAddress = host == "localhost" ? INADDR_LOOPBACK : ntohl(address.s_addr);
    o.tcpPort = static_cast<uint16_t>(*port);
    return {};
}

// The unit is accepted whichever link is chosen, because options may come in any order and the
// link may not be known yet.
std::string ParseUnit(const std::string& text, CliOptions& o) {
    const QuantityCheck unit = CheckQuantityText(FixedQuantity(QuantityId::kUnitAddress), text);
    if (!unit) {
        return "bad --unit " + text + ": " + unit.refusal;
    }
    o.unit = static_cast<int32_t>(*unit.value);
    return {};
}

std::string ParseTrace(const std::string& text, CliOptions& o) {
    if (text.empty()) {
        return "--trace needs a file name";
    }
    o.tracePath = text;
    return {};
}

// Does not look at --no-history. When both are given, HistoryPath decides for no history, whatever
// their order.
std::string ParseHistory(const std::string& text, CliOptions& o) {
    if (text.empty()) {
        return "--history needs a file name";
    }
    o.historyPath = text;
    return {};
}

// The code is kept exactly as typed. A clash with --device-code-file is not detected here but in
// TakeDeviceCode, which sees both options together.
std::string ParseDeviceCode(const std::string& text, CliOptions& o) {
    if (text.empty()) {
        return "--device-code needs a code";
    }
    o.deviceCode = text;
    return {};
}

// Only the name is stored; the file is opened in TakeDeviceCode, so an unreadable file is not
// reported by ParseCliOptions.
std::string ParseDeviceCodeFile(const std::string& text, CliOptions& o) {
    if (text.empty()) {
        return "--device-code-file needs a file name";
    }
    o.deviceCodeFile = text;
    return {};
}

std::string ParsePacing(const std::string& text, CliOptions& o) {
    if (text != "fast" && text != "standard") {
        return "bad --pacing " + text + ", expected fast or standard";
    }
    // The check above leaves two possible words, so anything but "fast" here is "standard".
    // Writing the flag in both cases lets a later --pacing standard undo an earlier --pacing fast.
    o.fastPacing = text == "fast";
    return {};
}

// A pause option: its name for messages and the member it sets.
ArgumentParser PauseParser(std::string name, int CliOptions::*member) {
    // The name is moved into the closure because the parser lives on in the static table, long
    // after the argument is gone. The member pointer lets one body serve all four pause options:
    // for --cycle, "250" sets o.cycleMs to 250.
    return [name = std::move(name), member](const std::string& text, CliOptions& o) {
        const auto ms = WholeNumber(text, 0, kMaxPauseMs);
        if (!ms) {
            return "bad " + name + " " + text + ", expected 0..60000";
        }
        o.*member = static_cast<int>(*ms);
        // Spelled out as std::string so that both returns have the same type; a bare pair of
        // braces would not let the lambda's return type be deduced.
        return std::string{};
    };
}

// Options that take one value. ParseCliOptions hands the following word to the parser found here
// and steps over it, so a flag without a value must not be added to this table; --help and
// --no-history are handled in the loop for that reason.
const std::map<std::string, ArgumentParser>& OptionParsers() {
    // Built on the first call and shared afterwards, so iterators from separate calls belong to
    // the same map and may be compared, as ParseCliOptions does with end().
    static const std::map<std::string, ArgumentParser> parsers = {
        {"--serial", ParseSerial},
        {"--baud", ParseBaud},
        {"--tcp", ParseTcp},
        {"--unit", ParseUnit},
        {"--trace", ParseTrace},
        {"--device-code", ParseDeviceCode},
        {"--device-code-file", ParseDeviceCodeFile},
        {"--history", ParseHistory},
        {"--read-pause", PauseParser("--read-pause", &CliOptions::readPauseMs)},
        {"--attempt-pause", PauseParser("--attempt-pause", &CliOptions::attemptPauseMs)},
        {"--cycle", PauseParser("--cycle", &CliOptions::cycleMs)},
        {"--turnaround", PauseParser("--turnaround", &CliOptions::turnaroundMs)},
        {"--pacing", ParsePacing},
    };
    return parsers;
}

// Lists the commands that work without --serial or --tcp. A command added to the enum needs a link
// until it is named here. Fleet is on the list because its links come from its targets file.
bool NeedsLink(CliCommand command) {
    return command != CliCommand::ProfileShow && command != CliCommand::ProfileCheck &&
           command != CliCommand::Fleet && command != CliCommand::History &&
           command != CliCommand::CalibrationRecord;
}

}  // namespace

// The command and its operands, from the first word that is not an option on.
std::string ParseCliCommand(const std::vector<std::string>& words, CliOptions& o) {
    // The list must not be empty. ParseCliOptions ensures this by returning "no command given"
    // first; another caller has to do the same.
    const std::string& name = words[0];
    const size_t operands = words.size() - 1;
    // The operand count is part of the match: "read-device now" does not match here and falls
    // through to the later branches, ending as a bad command if no parser there claims it.
    if (name == "read-device" && operands == 0) {
        o.command = CliCommand::ReadDevice;
    } else if (name == "write-device" && operands > 0) {
        o.command = CliCommand::WriteDevice;
        // The words are copied as typed; their keys and values are not checked at this point.
        o.assignments.assign(words.begin() + 1, words.end());
    } else if (name == "poll") {
        return ParsePollCommand(words, o);
    } else if (name == "profile" && operands == 2 && (words[1] == "show" || words[1] == "check")) {
        o.command = words[1] == "show" ? CliCommand::ProfileShow : CliCommand::ProfileCheck;
        o.profileFile = words[2];
    } else if (std::string error;
               ParseSensorCommand(words, o, error) || ParseProfileCommand(words, o, error) ||
               ParseFleetCommand(words, o, error) || ParseHistoryCommand(words, o, error) ||
               ParseRecordCommand(words, o, error) || ParseCalibrateCommand(words, o, error)) {
        // The parsers in the condition are tried in order, and the first that returns true claims
        // the command; the ones after it are not called. The text it left in error is the result,
        // and an empty one means the operands were understood. A new parser must therefore return
        // true for its own command even when the operands are wrong, or the user would only see
        // "bad command".
        return error;
    } else {
        return "bad command: " + name;
    }
    return {};
}

// Stops at the first error, so later words may not have been looked at. The options read up to
// then stay in the result; callers should test error before relying on them.
CliOptionsResult ParseCliOptions(const std::vector<std::string>& args) {
    CliOptionsResult result;
    CliOptions& o = result.options;
    size_t i = 0;
    // Ends at the first word without a leading dash, which is the command. Dashed words after it
    // are left for the command's own parser, so an option of this table must come before the
    // command. With "--baud 9600 read-device" the loop takes two words and stops with i at 2.
    for (; i < args.size() && result.error.empty() && args[i].starts_with("-"); ++i) {
        const auto parser = OptionParsers().find(args[i]);
        if (args[i] == "--help" || args[i] == "-h") {
            o.help = true;
        } else if (args[i] == "--no-history") {
            o.noHistory = true;
        } else if (parser == OptionParsers().end()) {
            result.error = "unknown option " + args[i];
        } else {
            // The next word is the value even when it starts with a dash, so "--trace --help"
            // names a trace file "--help". An option given twice keeps the last value, as each
            // parser overwrites the field.
            result.error =
                i + 1 < args.size() ? parser->second(args[i + 1], o) : args[i] + " needs a value";
            // Steps over the value; the loop's own increment then steps over the option. If the
            // value was missing, i ends one past args.size(), which is harmless only because the
            // error ends the loop and returns below before i is used again.
            ++i;
        }
    }
    // Help returns before the command and link checks, so --help works alone. An error after
    // --help is still reported, since the loop goes on through the remaining options.
    if (!result.error.empty() || o.help) {
        return result;
    }
    if (i == args.size()) {
        result.error = "no command given";
        return result;
    }
    result.error = ParseCliCommand({args.begin() + static_cast<std::ptrdiff_t>(i), args.end()}, o);
    // Checked after the command is parsed, since the command decides whether a link is needed, and
    // only if it had no error of its own, so that message is not replaced. Neither link and both
    // links are refused alike. Options that do not fit the link, such as --baud with --tcp, pass
    // unnoticed.
    const bool linked = o.serialPath.has_value() || o.tcpAddress.has_value();
    if (result.error.empty() && NeedsLink(o.command) &&
        (!linked || (o.serialPath && o.tcpAddress))) {
        result.error = "give either --serial PATH or --tcp HOST:PORT";
    }
    return result;
}

// Call it after parsing has succeeded. The options are changed only when a code was found, and a
// named file that gives none is an error, not a reason to fall back to the environment.
std::string TakeDeviceCode(CliOptions& o, const char* environment) {
    if (o.deviceCode && o.deviceCodeFile) {
        return "give either --device-code or --device-code-file";
    }
    if (o.deviceCodeFile) {
        std::ifstream file(*o.deviceCodeFile);
        std::string code;
        // A completely empty file fails here, because getline extracts nothing; a file that starts
        // with a line break passes and is refused below for its empty first line.
        if (!file || !std::getline(file, code)) {
            return "cannot read the device code from " + *o.deviceCodeFile;
        }
        // A file saved with CRLF line ends leaves the carriage return on the line, and it would
        // become part of the code. Only that one character is dropped; spaces are kept.
        if (code.ends_with('\r')) {
            code.pop_back();
        }
        if (code.empty()) {
            return "no device code in the first line of " + *o.deviceCodeFile;
        }
        o.deviceCode = code;
    } else if (!o.deviceCode && environment != nullptr && *environment != '\0') {
        // Used when neither option was given. A variable that is set but empty counts as unset, so
        // it does not replace the built-in code with an empty one.
        o.deviceCode = environment;
    }
    return {};
}

std::string CliUsage() {
    // The text starts right after the opening parenthesis, so no blank line is printed first, and
    // a closing parenthesis followed directly by a double quote would end the literal early.
    // Defaults are repeated by hand: 9600 baud, unit 1, pauses of 100 and 500 ms, a cycle of 1000
    // ms and 4 fleet jobs must match the initialisers in CliOptions. Channels are shown as 1..8,
    // while the options hold 0..7 for sensor commands.
    return R"(usage: tarvik-cli [--serial PATH [--baud N] | --tcp HOST:PORT [--unit N]] [options] COMMAND
Reads and writes the instrument's device configuration and its sensors' passports,
polls its measurements, reads its journals and serves its sensors, printing JSON;
checks profile files.

Commands:
  read-device          identification, clock, device block and journal fill
  write-device KEY=VALUE...
                       writes the named items; the device block words are read first
                       and written back with the given words changed. Keys:
                         address=N, clock=now, verification-date=DD.MM.YYYY,
                         serial=TEXT, clear-journals=1, and the device block words
                         autocalibration, measurement-type, standard-period,
                         economy-period, save-period, averaging, alerts, sleep,
                         brightness, low-charge-brightness, unit-address, baud-rate,
                         low-battery, maintenance-period, maintenance-date
  poll N [--jsonl] [--prometheus FILE]
                       N measurement cycles (0: until SIGINT or SIGTERM); --jsonl
                       prints one JSON object per line as each cycle comes;
                       --prometheus rewrites FILE after every cycle in the
                       Prometheus text format, for node_exporter's textfile
                       collector; poll 0 needs one of them
  profile show FILE    the profile as loaded, after every check
  profile check FILE   every fault of the profile file with its line: unknown or repeated
                       sections and keys, values that are no number of their kind or
                       outside what they may be; exit 2 when there is one
  read-sensor CH       the passport of the sensor on channel CH (1..8)
  write-sensor CH KEY=VALUE...
                       writes the named passport items of the sensor on channel CH
                       and prints each item's write status. Keys:
                         serial=8 DIGITS, manufacture-date=DD.MM.YYYY,
                         calibration-date=DD.MM.YYYY, analyte=CAS NUMBER or FORMULA,
                         units=percentV|mgm3|gm3|ppm|LEL, upper-limit=NUMBER,
                         lower-limit=NUMBER, lel-factor=NUMBER (optical sensors
                         only), manufacturer=TEXT; a NUMBER is written "12,5" or
                         "12.5"
  read-journal events|measurements|averages [--csv FILE [--partial]]
              [--only-exceedances]
                       the journal's records, newest first, with their raw words and
                       texts; --csv writes them as the journal pages save them (UTF-8,
                       ";" between fields); a read that stopped early is "complete":
                       false, exits with 1 and replaces an existing FILE only with
                       --partial, its first line saying how much was read;
                       --only-exceedances keeps the measurements that crossed a
                       threshold
  clear-journals JOURNAL...
                       clears the named journals
  terminal CH TEXT     sends TEXT to the sensor on channel CH and prints its answer;
                       TEXT is one line (no control characters) of at most 254 bytes
  read-internal CH INDEX
                       reads one internal setting (index 0..36)
  write-internal CH KIND VALUE...
                       writes one internal setting (kind 1..39) with as many values as
                       the kind takes (K0..K4 five, PI three, LP and CP four, LS two,
                       the others one); a value is a number, "12,5" or "12.5", whole
                       where the setting is whole
  loop CH --period MS --for N
                       N points of the calibration loop on channel CH
  save-profile FILE [--sensors 1,3|all]
                       reads the instrument and the sensors named (all by default) and
                       writes their configuration as the parameter pages' profile file,
                       with the sections of those sensors only; "{serial}" in FILE
                       becomes the instrument's serial number
  apply-profile FILE [--sensors 1,3|all] [--dry-run] [--all-items] [--with-link]
                [--serial-from N] [--report FILE]
                       writes the items the profile holds that differ from what the
                       instrument holds (all with --all-items), reads everything back and
                       prints each item before, wanted, after and its status; sections
                       and keys the profile leaves out are not written and are listed
                       "not-in-profile"; serial numbers, dates, the unit address and the
                       link speed are not copied (the last two with --with-link);
                       --serial-from N writes the instrument's serial number N; --dry-run
                       sends no write; --report writes the result as an HTML page. Exit 0
                       only when every item held reads back as wanted; a profile with
                       any fault (each named with its line) is refused (exit 2) before
                       anything is sent
  fleet TARGETS [--jobs N] [--report FILE] COMMAND...
                       runs COMMAND (read-device, poll N, read-journal, save-profile,
                       apply-profile) on every instrument of TARGETS, one a line:
                       "tcp HOST:PORT [UNIT]" or "serial PATH [BAUD]", "#" comments; up
                       to N (default 4) links at once, one after another on the same
                       serial line or TCP endpoint; files named by the command get the
                       instrument's serial number; one combined JSON (and HTML report);
                       --serial-from numbers the instruments in file order
  heater-log CH [--log P1,P2,P3,PERIOD]
                       reads the heater log of the sensor on channel CH to its end;
                       --log first sets the logged quantities (codes 0..6) and
                       the period (1, 2, 5, 10, 20, 50 or 100 ms)
  history instruments|changes|calibrations [--serial S] [--since YYYY-MM-DD] [--csv FILE]
                       the service history's list, newest first; --csv also writes it
                       as a CSV file
  history journal events|measurements|averages --serial S [--csv FILE]
                       every archived record of the instrument's journal, newest first
  calibration-record --serial S [--channel N] [--since YYYY-MM-DD] [--tolerance P]
                [--pdf FILE] [--csv FILE]
                       the calibration record of the instrument from the service
                       history, as an A4 PDF with numbered pages and/or a CSV file:
                       its number, the instrument, and for each point the sensor,
                       its own reference gas, cylinder, certificate and technician,
                       the chamber climate, as found and as left each with its
                       deviation in % of range and verdict within P % (default 5),
                       the conclusion, the next due date and signature lines; the
                       newest calibration's channel and day unless given; a file
                       that cannot be written keeps its old content
  calibrate CH c1|c2|v1|v2|s1|s2|temp VALUE [--gas FORMULA|CAS]
                [--concentration VALUE] [--units percentV|mgm3|gm3|ppm|LEL]
                [--cylinder TEXT] [--certificate TEXT] [--expires DD.MM.YYYY]
                [--technician TEXT] [--accept-reference-warnings] [--tolerance P]
                [--wait-stable S] [--period MS] [--window S] [--settle S]
                       calibrates the sensor on channel CH at one point with the
                       reference VALUE ("12,5" or "12.5"; temp: the temperature of
                       the heater resistances) as the calibration page does. Before
                       c1 and c2 an expired cylinder, another analyte or units than
                       the channel's, or a VALUE more than P % of the range (default
                       5) from the cylinder's concentration refuse the point (exit 2,
                       nothing sent) unless --accept-reference-warnings; a --gas that
                       names no known analyte is kept as written, unchecked. It runs
                       the calibration loop every MS ms (default 1000), waits up to S s
                       (--wait-stable, default 120) for the concentration to settle
                       and keeps it as found (marked unstable when it did not), sends
                       the point, keeps the reading as left once it has settled again
                       (marked not settled after --settle S, default 120), records it
                       in the service history with its reference and the chamber
                       climate, and prints the point, reference, as found, as left,
                       their states and whether the sensor accepted it; c1 and c2 are
                       watched, the other points are sent at once. The reading has
                       settled when over the last --window S s (default 30) it drifts
                       at most 1 % of the range a minute and spreads at most 0.5 %.
                       Exit 0 only when the sensor accepted the point

Every write, calibration step and journal read is recorded in the service history.

Options:
  --serial PATH        serial line device (Modbus RTU)
  --baud N             9600 (default), 19200, 38400 or 115200
  --tcp HOST:PORT      Modbus TCP; HOST is an IPv4 address or localhost
  --unit N             Modbus unit id on TCP, 1..247 (default 1)
  --trace FILE         write the sensor command exchanges to FILE (emptied first)
  --device-code CODE   the instrument's device access code (default: built in);
                       an argument is seen by every user in the process list, so
                       prefer --device-code-file or $TARVIK_DEVICE_CODE
  --device-code-file FILE
                       the device code from the first line of FILE
  --history FILE       the service history file (default: history.sqlite in
                       $XDG_DATA_HOME/Tarvik, else in ~/.local/share/Tarvik)
  --no-history         record nothing in the service history
  --read-pause MS      pause before reading each answer (default 100)
  --attempt-pause MS   pause after a failed attempt (default 500)
  --pacing fast|standard
                       standard (default): the fixed pause before each answer is
                       read; fast: each answer is taken as soon as it is whole, within
                       a time limit from the line's rate; after two failed attempts
                       in a row the link keeps to standard pacing and the output says
                       so ("pacing")
  --cycle MS           wait between measurement cycles (default 1000)
  --turnaround MS      serial line: silence kept before each request beyond the
                       frame gap, for RS-485 adapters that give the line back
                       slowly (default 0)
  --help               this text
  --version            the program's version

Exit status: 0 when the operation finished, 1 when it did not or the sensor refused a
write, 2 for a bad command line (nothing is sent then).
)";
}
