#include "tools/cli_commands.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "config/ini_file_store.h"
#include "device/write_outcome.h"
#include "tools/cli_history.h"
#include "tools/device_json.h"
#include "tools/device_session.h"
#include "tools/device_write_request.h"
#include "tools/history_commands.h"
#include "tools/profile_json.h"
#include "tools/sensor_commands.h"

namespace {

// Whether every value ReadDevice reads was read.
bool AllRead(const DeviceData& d) {
    return d.unitAddressValid && d.versionTextValid && d.versionNumberValid && d.clockValid &&
           d.verificationDateValid && d.serialNumberValid && d.deviceBlockValid &&
           d.journalDescriptorsValid;
}

bool NoneFailed(const WriteStatusTable& status) {
    return std::ranges::find(status, WriteStatus::Failed) == status.end();
}

int Status(bool finished) {
    return finished ? kExitFinished : kExitNotFinished;
}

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
    return Print(out, json.EndObject(), finished && AllRead(data));
}

int WriteDevice(DeviceSession& session, const std::vector<std::string>& assignments,
                std::ostream& out, std::ostream& err) {
    const DeviceWriteParse parsed = ParseDeviceWrite(assignments);
    if (!parsed.error.empty()) {
        err << "tarvik-cli: " << parsed.error << '\n';
        return kExitUsage;
    }
    DeviceWriteSet set = parsed.request.set;
    if (set.writeDeviceBlock) {
        // The block is written whole: the words not named keep what the instrument holds.
        if (!session.ReadDevice() || !session.Data().deviceBlockValid) {
            err << "tarvik-cli: the device block could not be read\n";
            return kExitNotFinished;
        }
        set.deviceBlock = WithWords(session.Data().deviceBlock, parsed.request);
    }
    if (session.history != nullptr) {
        session.history->Identify(session);
    }
    const DeviceData before = session.Data();
    const bool finished = session.WriteDevice(set);
    const WriteStatusTable status = session.WriteStatuses();
    if (session.history != nullptr) {
        session.history->RecordDeviceWrite(session, before, set, status);
    }
    JsonWriter json;
    json.BeginObject().Field("operation", "write-device").Field("finished", finished);
    WriteItemStatuses(json.Key("writeStatus"), status);
    json.Field("message", WriteOutcomeText(OutcomeOf(status)));
    WriteDeviceData(json.Key("device"), session.Data());
    return Print(out, json.EndObject(), finished && NoneFailed(status));
}

int Poll(DeviceSession& session, int cycles, std::ostream& out) {
    JsonWriter json;
    json.BeginObject().Field("operation", "poll").Key("cycles").BeginArray();
    int seen = 0;
    const bool finished = session.Poll(cycles, [&](const DeviceData& data) {
        ++seen;
        WriteMeasurements(json.BeginObject(), data);
        json.EndObject();
    });
    json.EndArray().Field("finished", finished && seen == cycles);
    WriteDeviceData(json.Key("device"), session.Data());
    return Print(out, json.EndObject(), finished && seen == cycles);
}

int Profile(const CliOptions& options, std::ostream& out, std::ostream& err) {
    IniFileStore ini;
    if (ini.Load(options.profileFile) != IniFileStore::LoadResult::kLoaded) {
        err << "tarvik-cli: cannot read " << options.profileFile << '\n';
        return kExitNotFinished;
    }
    ProfileReplacements replaced;
    const ProfileRecord profile = LoadProfile(static_cast<const ISettingsStore&>(ini), &replaced);
    JsonWriter json;
    json.BeginObject().Field("file", options.profileFile);
    if (options.command == CliCommand::ProfileShow) {
        WriteProfile(json.Key("profile"), profile);
        return Print(out, json.EndObject(), true);
    }
    WriteReplacements(json.Key("replaced"), replaced);
    return Print(out, json.EndObject(), replaced.empty());
}

}  // namespace

namespace {

int RunDeviceCommand(DeviceSession& session, const CliOptions& options, std::ostream& out,
                     std::ostream& err) {
    if (IsSensorCommand(options.command)) {
        return RunSensorCommand(session, options, out);
    }
    switch (options.command) {
        case CliCommand::WriteDevice:
            return WriteDevice(session, options.assignments, out, err);
        case CliCommand::Poll:
            return Poll(session, options.pollCycles, out);
        default:
            return ReadDevice(session, out);
    }
}

}  // namespace

int RunCliCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (options.command == CliCommand::ProfileShow || options.command == CliCommand::ProfileCheck) {
        return Profile(options, out, err);
    }
    if (options.command == CliCommand::History) {
        return RunHistoryCommand(options, out, err);
    }
    DeviceSession session(options);
    if (options.tracePath && !session.OpenTrace(*options.tracePath)) {
        err << "tarvik-cli: cannot open the trace file " << *options.tracePath << '\n';
        return kExitNotFinished;
    }
    CliHistory history(options);
    session.history = &history;
    std::ostringstream json;
    const int status = RunDeviceCommand(session, options, json, err);
    history.See(session);
    out << history.Finish(json.str());
    return status;
}
