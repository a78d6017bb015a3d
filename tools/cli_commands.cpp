/*
 * Runs the one command named by the parsed options and turns its outcome into an exit status.
 * Profile file, fleet, history and calibration record commands branch off before a session is made
 * here; the rest share one DeviceSession, which has a CliHistory attached before the command
 * starts. Their JSON is normally collected in a buffer, so that history and pacing can be added
 * once the command has ended. A poll that prints line by line bypasses the buffer and gets neither
 * addition. Problems go to err, which keeps out readable as JSON.
 */
#include "tools/cli_commands.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "commissioning/device_items.h"
#include "config/ini_file_store.h"
#include "device/write_outcome.h"
#include "resources/string_table.h"
#include "tools/calibrate_command.h"
#include "tools/cli_history.h"
#include "tools/device_json.h"
#include "tools/device_session.h"
#include "tools/fleet_command.h"
#include "tools/history_commands.h"
#include "tools/poll_command.h"
#include "tools/profile_commands.h"
#include "tools/profile_json.h"
#include "tools/sensor_commands.h"
#include "transport/serial_access.h"

namespace {

// Whether every value ReadDevice reads was read.
bool AllRead(const DeviceData& d) {
    // Validity is kept per value, so a read can end normally and still leave one of these unset; a
    // new value that ReadDevice reads has to be added here to count towards the exit status.
    return d.unitAddressValid && d.versionTextValid && d.versionNumberValid && d.clockValid &&
           d.verificationDateValid && d.serialNumberValid && d.deviceBlockValid &&
           d.journalDescriptorsValid;
}

// Only an explicit Failed counts against the write; an item in any other state, such as one that
// was not part of the request, does not.
bool NoneFailed(const WriteStatusTable& status) {
    return std::ranges::find(status, WriteStatus::Failed) == status.end();
}

int Status(bool finished) {
    return finished ? kExitFinished : kExitNotFinished;
}

// The exit status is passed in separately from the JSON, so it can be stricter than the "finished"
// field already written there.
int Print(std::ostream& out, const JsonWriter& json, bool finished) {
    out << json.Text() << '\n';
    return Status(finished);
}

int ReadDevice(DeviceSession& session, std::ostream& out) {
    const bool finished = session.ReadDevice();
    const DeviceData data = session.Data();
    JsonWriter json;
    json.BeginObject().Field("operation", "read-device").Field("finished", finished);
    WriteDeviceData(json.Key("device"), data);
    // Exit 0 needs both a completed read and every value valid: if all but the serial number
    // arrive, the JSON says finished true while the exit status is 1.
    return Print(out, json.EndObject(), finished && AllRead(data));
}

int WriteDevice(DeviceSession& session, const std::vector<std::string>& assignments,
                std::ostream& out, std::ostream& err) {
    const DeviceWriteParse parsed = ParseDeviceWrite(assignments);
    // Bad assignments end the command before anything is exchanged with the instrument, with exit
    // 2 and nothing on out.
    if (!parsed.error.empty()) {
        err << "tarvik-cli: " << parsed.error << '\n';
        return kExitUsage;
    }
    // A copy, because the parsed request is const and the device block may have to be filled in
    // below.
    DeviceWriteSet set = parsed.request.set;
    if (set.writeDeviceBlock) {
        // The block is written whole: the words not named keep what the instrument holds.
        if (!session.ReadDevice() || !session.Data().deviceBlockValid) {
            // Without the current block the unnamed words would be unknown, so the whole write is
            // given up, including items that do not touch the block.
            err << "tarvik-cli: the device block could not be read\n";
            return kExitNotFinished;
        }
        set.deviceBlock = WithWords(session.Data().deviceBlock, parsed.request);
    }
    if (session.history != nullptr) {
        session.history->Identify(session);
    }
    // Copied before the write, so the history can set the old values against what was written.
    const DeviceData before = session.Data();
    const bool finished = session.WriteDevice(set);
    const WriteStatusTable status = session.WriteStatuses();
    // Recorded even when the write did not finish; the statuses tell the history how each item
    // ended.
    if (session.history != nullptr) {
        session.history->RecordDeviceWrite(session, before, set, status);
    }
    JsonWriter json;
    json.BeginObject().Field("operation", "write-device").Field("finished", finished);
    WriteItemStatuses(json.Key("writeStatus"), status);
    json.Field("message", WriteOutcomeText(OutcomeOf(status)));
    WriteDeviceData(json.Key("device"), session.Data());
    // One failed item is enough for exit 1, even if the write ran to its end and the others
    // succeeded.
    return Print(out, json.EndObject(), finished && NoneFailed(status));
}

// A serial device this user may not open, or that is not there, is named with what to do;
// the command then runs and fails as any link failure does.
void AdviseOnSerialDevice(const std::string& path, std::ostream& err) {
    // Purely advice: nothing is returned, so the caller goes on to the link whatever is found
    // here.
    const SerialAccessCheck check = CheckSerialAccess(path);
    if (check.access == SerialAccess::kMissing) {
        const std::string adapter = AdapterNameOfStablePath(path);
        err << "tarvik-cli: " << path << " does not exist"
            << (adapter.empty() ? "" : "; is the adapter " + adapter + " plugged in?") << '\n';
    } else if (check.access == SerialAccess::kDenied && check.group.empty()) {
        err << "tarvik-cli: no permission to open " << path
            << "; only its owner may open it. Ask the administrator for access.\n";
    } else if (check.access == SerialAccess::kDenied) {
        err << "tarvik-cli: no permission to open " << path << "; members of the group "
            << check.group << " may open it. Join it with\n  "
            << JoinGroupCommand(check.group, CurrentUserName()) << "\nand log in again.\n";
    }
}

// Needs no instrument. An unreadable file gives exit 1 and no JSON; a file with faults gives exit
// 2, with the faults both in the JSON and on err; a faultless one gives exit 0.
int Profile(const CliOptions& options, std::ostream& out, std::ostream& err) {
    const commissioning::ProfileFile file = commissioning::ReadProfileFile(options.profileFile);
    if (!file.read) {
        err << "tarvik-cli: cannot read " << options.profileFile << '\n';
        return kExitNotFinished;
    }
    JsonWriter json;
    json.BeginObject().Field("file", options.profileFile);
    WriteProfileFaults(json.Key("faults"), file.faults);
    PrintProfileFaults(options.profileFile, file.faults, err);
    if (!file.faults.empty()) {
        out << json.EndObject().Text() << '\n';
        return kExitUsage;
    }
    // Reached only without faults, so a profile is never shown from a faulty file; a check prints
    // just the file name and the empty fault list.
    if (options.command == CliCommand::ProfileShow) {
        WriteProfile(json.Key("profile"), file.record);
    }
    return Print(out, json.EndObject(), true);
}

const char* PacingName(ModbusPacing pacing) {
    return pacing == ModbusPacing::Fast ? "fast" : "standard";
}

// A poll with --jsonl prints a line a cycle as it comes, so nothing may hold it back.
bool PrintsAsItComes(const CliOptions& options) {
    return options.command == CliCommand::Poll && options.pollJsonl;
}

// With fast pacing chosen, the command's one JSON object gains "pacing": the pacing chosen,
// the one the link ended in, and, when it dropped to standard pacing, the message saying so.
std::string WithPacing(const std::string& output, const ModbusMaster& channel) {
    // The last brace closes the outermost object, so the new field lands at top level: {"a":1}
    // becomes {"a":1,"pacing":{...}}, and the line end after the brace is kept. Output without a
    // brace, as after a usage error that printed nothing, is returned unchanged.
    const size_t end = output.rfind('}');
    if (channel.ChosenPacing() != ModbusPacing::Fast || end == std::string::npos) {
        return output;
    }
    JsonWriter pacing;
    pacing.BeginObject()
        .Field("chosen", PacingName(channel.ChosenPacing()))
        .Field("used", PacingName(channel.Pacing()))
        .Field("fellBack", channel.FellBack());
    if (channel.FellBack()) {
        pacing.Field("message", StringText(StringId::kPacingFellBack));
    }
    pacing.EndObject();
    return output.substr(0, end) + ",\"pacing\":" + pacing.Text() + output.substr(end);
}

}  // namespace

namespace {

// Sensor and profile commands are recognised as groups first; the switch then sees only the single
// ones. Each callee decides its own exit status.
int RunDeviceCommand(DeviceSession& session, const CliOptions& options, std::ostream& out,
                     std::ostream& err) {
    if (IsSensorCommand(options.command)) {
        return RunSensorCommand(session, options, out);
    }
    if (IsProfileCommand(options.command)) {
        return RunProfileCommand(session, options, out, err);
    }
    switch (options.command) {
        case CliCommand::WriteDevice:
            return WriteDevice(session, options.assignments, out, err);
        case CliCommand::Poll:
            return RunPoll(session, options, out, err);
        case CliCommand::Calibrate:
            return RunCalibrate(session, options, out, err);
        // Reading the device is the fallback, so a new command without a case here would run as a
        // read.
        default:
            return ReadDevice(session, out);
    }
}

}  // namespace

int RunCliCommand(const CliOptions& options, std::ostream& out, std::ostream& err,
                  const RecordPdfWriter& pdf) {
    // These four branches must stay ahead of the session below, since they do not use it.
    if (options.command == CliCommand::ProfileShow || options.command == CliCommand::ProfileCheck) {
        return Profile(options, out, err);
    }
    if (options.command == CliCommand::Fleet) {
        return RunFleet(options, out, err);
    }
    if (options.command == CliCommand::History) {
        return RunHistoryCommand(options, out, err);
    }
    if (options.command == CliCommand::CalibrationRecord) {
        return RunRecordCommand(options, pdf, out, err);
    }
    if (options.serialPath) {
        AdviseOnSerialDevice(*options.serialPath, err);
    }
    DeviceSession session(options);
    // The trace is opened before the command runs, so it can cover the exchange from the start;
    // failing to open it stops the run before the command is sent.
    if (options.tracePath && !session.OpenTrace(*options.tracePath)) {
        err << "tarvik-cli: cannot open the trace file " << *options.tracePath << '\n';
        return kExitNotFinished;
    }
    CliHistory history(options);
    // The session holds only a pointer, so the history must live until the command and the calls
    // after it are done. The commands test this pointer for null before recording.
    session.history = &history;
    if (PrintsAsItComes(options)) {
        const int status = RunDeviceCommand(session, options, out, err);
        // Called after the command, when the session holds whatever was read, and whatever the
        // status; the buffered path below does the same.
        history.See(session);
        return status;
    }
    // The command's one JSON object is amended with what the history and the pacing say.
    std::ostringstream json;
    const int status = RunDeviceCommand(session, options, json, err);
    history.See(session);
    // History is added first and pacing last, each to the text the other left. Pacing is taken
    // from the channel only now, because the link may have dropped to standard during the command.
    out << WithPacing(history.Finish(json.str()), session.Device().Channel());
    return status;
}
