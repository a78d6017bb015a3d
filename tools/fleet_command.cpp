/*
 * Runs one command on the instruments of a targets file and gathers the answers into one JSON
 * document, with an optional HTML report. The inner command is parsed twice: first on a throwaway
 * copy of the options to reject mistakes early, then again when the run starts. Targets are
 * grouped by link and worker threads take whole groups, so targets with the same link key never
 * run at the same time. Results are stored by target index, so the output follows the targets file
 * whatever order the threads finish in.
 */
#include "tools/fleet_command.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "domain/whole_file.h"
#include "text/plain_text.h"
#include "text/whole_number.h"
#include "tools/apply_report.h"
#include "tools/cli_commands.h"
#include "tools/cli_history.h"
#include "tools/device_session.h"
#include "tools/file_report.h"
#include "tools/profile_commands.h"

namespace {

// The limit is also spelled out in the --jobs error text; change both together.
constexpr int64_t kMaxJobs = 64;

// Splits on whitespace, so a device path containing a blank becomes two words.
std::vector<std::string> Words(std::string_view line) {
    std::istringstream in{std::string(line)};
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The link options of a target line, checked as the command line's own options are.
std::string ParseTargetLine(const std::vector<std::string>& words, CliOptions& link) {
    // The line is rewritten as command line words: "tcp HOST:PORT 5" becomes --tcp HOST:PORT
    // --unit 5. The words must not be empty, which ParseTargets ensures by skipping blank lines.
    std::vector<std::string> args;
    if (words[0] == "tcp" && words.size() >= 2 && words.size() <= 3) {
        args = {"--tcp", words[1]};
        if (words.size() == 3) {
            args.insert(args.end(), {"--unit", words[2]});
        }
    } else if (words[0] == "serial" && words.size() >= 2 && words.size() <= 3) {
        args = {"--serial", words[1]};
        if (words.size() == 3) {
            args.insert(args.end(), {"--baud", words[2]});
        }
    } else {
        return "expected \"tcp HOST:PORT [UNIT]\" or \"serial PATH [BAUD]\"";
    }
    // Completes the command line for the parser; TargetOptions later takes only the link fields
    // from the result.
    args.emplace_back("read-device");
    const CliOptionsResult parsed = ParseCliOptions(args);
    link = parsed.options;
    return parsed.error;
}

// A file the command writes gets the instrument's serial number in its name.
std::string NamedBySerial(const std::string& file) {
    // A name that already holds the mark is kept, so the user can choose where the serial number
    // goes. Otherwise "out/gas.csv" becomes "out/gas-", the mark, then ".csv"; without it the
    // targets would share one file name.
    if (file.find(kSerialMark) != std::string::npos) {
        return file;
    }
    const std::filesystem::path path(file);
    return (path.parent_path() /
            (path.stem().string() + "-" + std::string(kSerialMark) + path.extension().string()))
        .string();
}

// The command's options for one target: its link, its files, its serial number.
CliOptions TargetOptions(const CliOptions& command, const FleetTarget& target, size_t index) {
    CliOptions o = command;
    o.serialPath = target.link.serialPath;
    o.baud = target.link.baud;
    o.tcpAddress = target.link.tcpAddress;
    o.tcpPort = target.link.tcpPort;
    o.unit = target.link.unit;
    if (o.command == CliCommand::SaveProfile) {
        o.profileFile = NamedBySerial(o.profileFile);
    }
    if (o.csvPath) {
        o.csvPath = NamedBySerial(*o.csvPath);
    }
    // Consecutive numbers by position among the parsed targets: starting from 100, the third
    // target has index 2 and gets 102. Bad lines take no number, but a target whose run fails
    // still uses up its own.
    if (o.serialFrom) {
        *o.serialFrom += static_cast<int64_t>(index);
    }
    return o;
}

struct TargetRun {
    InstrumentReport report;
    std::string json;   // what the command printed
    std::string error;  // what it said went wrong
};

TargetRun RunTarget(const CliOptions& o, const FleetTarget& target) {
    TargetRun run;
    run.report.target = target.text;
    std::ostringstream out;
    std::ostringstream err;
    // Profile commands get their session here because they fill in the report themselves; for the
    // others the report has only the exit status and the error text.
    if (IsProfileCommand(o.command)) {
        DeviceSession session(o);
        CliHistory history(o);
        session.history = &history;
        RunProfileCommand(session, o, out, err, &run.report);
        history.See(session);
    } else {
        run.report.exitStatus = RunCliCommand(o, out, err);
        run.report.finished = run.report.exitStatus == kExitFinished;
    }
    // Trimmed so that the text can be embedded as a JSON value, and so that blank output counts as
    // empty in RunFleet.
    run.json = std::string(TrimBlanks(out.str()));
    run.error = std::string(TrimBlanks(err.str()));
    // A note set by the command itself wins over its error text.
    if (run.report.note.empty()) {
        run.report.note = run.error;
    }
    return run;
}

// Runs the targets, those of one link one after another, up to jobs links at once.
std::vector<TargetRun> RunAll(const CliOptions& command, const std::vector<FleetTarget>& targets,
                              int jobs) {
    std::map<std::string, std::vector<size_t>> byLink;
    for (size_t i = 0; i < targets.size(); ++i) {
        byLink[targets[i].LinkKey()].push_back(i);
    }
    std::vector<std::vector<size_t>> groups;
    for (auto& [key, members] : byLink) {
        groups.push_back(std::move(members));
    }
    // Sized before the threads start and never resized, so each worker can write its own elements
    // without a lock.
    std::vector<TargetRun> runs(targets.size());
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        // Each fetch claims a different group. With 3 groups and 2 workers, they take 0 and 1, the
        // first to finish takes 2, and the later fetches return 3 and 4, which end both loops.
        for (size_t group = next++; group < groups.size(); group = next++) {
            for (const size_t i : groups[group]) {
                runs[i] = RunTarget(TargetOptions(command, targets[i], i), targets[i]);
            }
        }
    };
    std::vector<std::thread> threads;
    // More threads than groups would have nothing to do; with no targets none is started and the
    // result is empty.
    const size_t count = std::min(groups.size(), static_cast<size_t>(jobs));
    for (size_t t = 0; t < count; ++t) {
        threads.emplace_back(worker);
    }
    // The workers use this function's locals by reference, so they must all end before it returns.
    for (std::thread& thread : threads) {
        thread.join();
    }
    return runs;
}

// True means the option was consumed, even with a bad value, which is told through error. i is
// left on the last word used, for the caller's loop to step past.
bool ParseFleetOption(const std::vector<std::string>& words, size_t& i, CliOptions& o,
                      std::string& error) {
    if (words[i] == "--jobs" && i + 1 < words.size()) {
        const auto jobs = WholeNumber(words[++i], 1, kMaxJobs);
        o.jobs = static_cast<int32_t>(jobs.value_or(0));
        if (!jobs) {
            error = "bad --jobs " + words[i] + ", expected 1..64";
        }
        return true;
    }
    if (words[i] == "--report" && i + 1 < words.size() && !words[i + 1].empty()) {
        o.reportPath = words[++i];
        return true;
    }
    return false;
}

// A command has to be listed here before fleet accepts it.
bool FleetRunsIt(CliCommand command) {
    switch (command) {
        case CliCommand::ReadDevice:
        case CliCommand::Poll:
        case CliCommand::ReadJournal:
        case CliCommand::SaveProfile:
        case CliCommand::ApplyProfile:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string FleetTarget::LinkKey() const {
    if (link.serialPath) {
        std::error_code error;
        // Different spellings of one port, such as a symbolic link and its target, resolve to one
        // key; if the path cannot be resolved, its text is used as given.
        const auto canonical = std::filesystem::weakly_canonical(*link.serialPath, error);
        return "serial " + (error ? *link.serialPath : canonical.string());
    }
    // The unit is left out, so two units behind the same address and port run one after another.
    return "tcp " + std::to_string(link.tcpAddress.value_or(0)) + ":" +
           std::to_string(link.tcpPort);
}

FleetTargets ParseTargets(std::string_view text) {
    FleetTargets parsed;
    std::istringstream in{std::string(text)};
    std::string line;
    // Skipped lines are counted too, so the number matches the line in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#', find returns npos and the whole line is kept. A '#' inside a path also
        // starts a comment.
        const std::string uncommented = line.substr(0, line.find('#'));
        const std::string_view content = TrimBlanks(uncommented);
        if (content.empty()) {
            continue;
        }
        FleetTarget target;
        target.line = number;
        target.text = std::string(content);
        const std::string error = ParseTargetLine(Words(content), target.link);
        if (error.empty()) {
            parsed.targets.push_back(std::move(target));
        } else {
            parsed.bad.push_back({number, std::string(content), error});
        }
    }
    return parsed;
}

// Returns false only when the words are not a fleet command; a faulty one returns true with error
// set. words must not be empty.
bool ParseFleetCommand(const std::vector<std::string>& words, CliOptions& o, std::string& error) {
    if (words[0] != "fleet") {
        return false;
    }
    o.command = CliCommand::Fleet;
    size_t i = 1;
    // Fleet's options may stand on either side of TARGETS. In "fleet t.txt --jobs 4 read-device"
    // word 1 is the file, words 2 and 3 the option, and the loop breaks with i = 4, where the
    // command begins.
    for (; i < words.size() && error.empty(); ++i) {
        if (ParseFleetOption(words, i, o, error)) {
            continue;
        }
        if (!o.targetsFile.empty() || words[i].starts_with("-")) {
            break;
        }
        o.targetsFile = words[i];
    }
    if (error.empty() && (o.targetsFile.empty() || i >= words.size())) {
        error = "fleet needs TARGETS and a COMMAND";
    }
    if (!error.empty()) {
        return true;
    }
    o.fleetCommand.assign(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
    // A trial parse on a copy; only its error, command and report path are looked at.
    CliOptions command = o;
    error = ParseCliCommand(o.fleetCommand, command);
    if (error.empty() && !FleetRunsIt(command.command)) {
        // The copy starts with fleet's own report path, so a different one can only come from the
        // inner command.
        error = "fleet runs read-device, poll, read-journal, save-profile and apply-profile";
    } else if (error.empty() && command.reportPath && command.reportPath != o.reportPath) {
        error = "give --report to fleet, before the command";
    }
    return true;
}

int RunFleet(const CliOptions& options, std::ostream& out, std::ostream& err) {
    std::ifstream in(options.targetsFile, std::ios::binary);
    if (!in) {
        err << "tarvik-cli: cannot read " << options.targetsFile << '\n';
        return kExitNotFinished;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const FleetTargets targets = ParseTargets(text);
    CliOptions command = options;
    // Otherwise every target would inherit the path of the fleet's report.
    command.reportPath.reset();
    ParseCliCommand(options.fleetCommand, command);
    const std::vector<TargetRun> runs = RunAll(command, targets.targets, options.jobs);

    // An empty list or a single bad line makes the fleet unfinished, though the good targets still
    // run.
    bool allOk = !targets.targets.empty() && targets.bad.empty();
    JsonWriter json;
    json.BeginObject().Field("operation", "fleet").Key("command").BeginArray();
    for (const std::string& word : options.fleetCommand) {
        json.String(word);
    }
    json.EndArray().Key("targets").BeginArray();
    std::vector<InstrumentReport> reports;
    for (size_t i = 0; i < runs.size(); ++i) {
        const TargetRun& run = runs[i];
        allOk = allOk && run.report.exitStatus == kExitFinished;
        json.BeginObject()
            .Field("line", targets.targets[i].line)
            .Field("target", run.report.target)
            .Field("exitStatus", run.report.exitStatus)
            .Field("ok", run.report.exitStatus == kExitFinished)
            .Field("error", run.error)
            .Key("result");
        // The command's output is already JSON and goes in unquoted; null keeps the key from being
        // left without a value.
        run.json.empty() ? json.Null() : json.Raw(run.json);
        json.EndObject();
        reports.push_back(run.report);
    }
    json.EndArray().Key("badLines").BeginArray();
    for (const FleetTargets::BadLine& bad : targets.bad) {
        json.BeginObject()
            .Field("line", bad.line)
            .Field("text", bad.text)
            .Field("error", bad.error)
            .EndObject();
        err << "tarvik-cli: " << options.targetsFile << ":" << bad.line << ": " << bad.error
            << '\n';
    }
    // Covers targets and bad lines only; a failed report write shows in the "report" object and
    // the exit status.
    json.EndArray().Field("finished", allOk);
    if (options.reportPath) {
        std::string title = "fleet";
        for (const std::string& word : options.fleetCommand) {
            title += " " + word;
        }
        // Bad lines become report rows after the targets, so the report shows them as well.
        for (const FleetTargets::BadLine& bad : targets.bad) {
            InstrumentReport line;
            line.target = options.targetsFile + ":" + std::to_string(bad.line) + " " + bad.text;
            line.note = bad.error;
            line.exitStatus = kExitUsage;
            reports.push_back(line);
        }
        const bool written =
            WriteFileReport(json, "report", *options.reportPath,
                            WriteWholeFile(std::filesystem::path(*options.reportPath),
                                           ReportHtml(title, reports, RunFactsNow(command))));
        allOk = allOk && written;
    }
    out << json.EndObject().Text() << '\n';
    return allOk ? kExitFinished : kExitNotFinished;
}
