/*
 * Keeps the command line's side of the service history: it words the link and the command once,
 * learns which instrument is connected, and hands the writer rows built from values before and
 * after a write. Identify, SensorBefore and PrepareCalibration belong before a write, because they
 * capture what the write may change; the recording calls come after it. Those calls share the
 * cached instrument and skip the record while it is unknown. Finish comes last, when the outcome
 * of the recording can be put into the printed JSON.
 */
#include "tools/cli_history.h"

#include <arpa/inet.h>

#include "history/change_rows.h"
#include "history/history_path.h"
#include "history/history_texts.h"
#include "history/journal_archive.h"
#include "resources/string_table.h"
#include "tools/device_session.h"
#include "tools/json_writer.h"

namespace {

std::string LinkText(const CliOptions& o) {
    if (o.serialPath) {
        return *o.serialPath + " " + std::to_string(o.baud);
    }
    // The option holds the address in host byte order, while inet_ntop reads network order;
    // without htonl the octets would come out reversed on a little-endian machine.
    in_addr address{htonl(o.tcpAddress.value_or(0))};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return std::string(text) + ":" + std::to_string(o.tcpPort) + " unit " + std::to_string(o.unit);
}

// What the user ran, as the record's source.
std::string SourceText(const CliOptions& o) {
    std::string text = "tarvik-cli";
    switch (o.command) {
        case CliCommand::WriteDevice:
            text += " write-device";
            break;
        case CliCommand::WriteSensor:
            // Channels are held from 0 but typed from 1, so channel 0 is recorded as "write-sensor
            // 1", as the user wrote it.
            text += " write-sensor " + std::to_string(o.sensorChannel + 1);
            break;
        case CliCommand::WriteInternal:
            text += " write-internal " + std::to_string(o.sensorChannel + 1) + " " +
                    std::to_string(o.sensorNumber);
            break;
        case CliCommand::ApplyProfile:
            return text + " apply-profile " + o.profileFile;
        case CliCommand::Calibrate:
            return text + " calibrate " + std::to_string(o.sensorChannel + 1) + " " +
                   o.calibrate.point + " " + o.calibrate.value;
        default:
            return text;
    }
    // write-internal keeps its values in sensorTexts; the two other commands that reach this loop
    // keep their KEY=VALUE words in assignments.
    for (const std::string& word :
         o.command == CliCommand::WriteInternal ? o.sensorTexts : o.assignments) {
        text += " " + word;
    }
    return text;
}

}  // namespace

std::optional<std::filesystem::path> HistoryPath(const CliOptions& o) {
    // Tested first, so --no-history wins even when --history names a file.
    if (o.noHistory) {
        return std::nullopt;
    }
    return o.historyPath ? std::optional<std::filesystem::path>(*o.historyPath)
                         : DefaultHistoryPath();
}

CliHistory::CliHistory(const CliOptions& options)
    : on_(HistoryPath(options).has_value()),
      link_(LinkText(options)),
      source_(SourceText(options)),
      writer_(HistoryPath(options)) {
    writer_.BeginSession(link_, TARVIK_TOOL_VERSION);
}

// The instrument as first found in this run: a write that changes its serial number is
// recorded under the number it had.
std::optional<InstrumentSeen> CliHistory::Instrument(DeviceSession& session) {
    // Only a found instrument is cached. While none is found, each call looks again at the
    // session's data, without asking the device.
    if (!instrument_) {
        instrument_ = InstrumentOf(session.Data(), link_);
    }
    return instrument_;
}

void CliHistory::See(DeviceSession& session) {
    if (const auto instrument = Instrument(session)) {
        writer_.SeeInstrument(*instrument);
    }
}

void CliHistory::Identify(DeviceSession& session) {
    if (on_ && !Instrument(session)) {
        session.ReadDevice();
        // Called for its side effect: it caches the instrument before the caller goes on to write.
        Instrument(session);
    }
}

SensorData CliHistory::SensorBefore(DeviceSession& session, int32_t channel) {
    // With the history off, nothing is sent to the sensor and the caller gets default values.
    if (!on_) {
        return {};
    }
    Identify(session);
    Engine& engine = session.Device();
    session.Run([&] { return engine.ReadSensor(channel); });
    auto engineData = engine.Data();
    return engineData->sensorData;
}

void CliHistory::PrepareCalibration(DeviceSession& session, int32_t channel, int32_t kind) {
    // Kinds that are not calibration points cost no extra reads. For the others, the passport kept
    // here is what RecordInternalWrite later uses as the state before the point.
    if (on_ && CalibrationPointOf(kind)) {
        sensorBefore_ = SensorBefore(session, channel);
    }
}

void CliHistory::RecordDeviceWrite(DeviceSession& session, const DeviceData& before,
                                   const DeviceWriteSet& set, const WriteStatusTable& status) {
    if (const auto instrument = Instrument(session)) {
        writer_.RecordChanges(*instrument, DeviceChanges(before, set, status), source_);
    }
}

void CliHistory::RecordSensorWrite(DeviceSession& session, int32_t channel,
                                   const SensorData& before,
                                   const commissioning::SensorWriteSets& sets,
                                   const WriteStatusTable& status, const DeviceData& deviceBefore) {
    if (const auto instrument = Instrument(session)) {
        writer_.RecordChanges(
            *instrument,
            ChannelChanges(channel, before, deviceBefore, sets.sensor, sets.device, status),
            source_);
    }
}

void CliHistory::RecordInternalWrite(DeviceSession& session, int32_t channel,
                                     const InternalWriteRequest& request, bool accepted) {
    const auto point = CalibrationPointOf(request.kind);
    const auto instrument = Instrument(session);
    if (point && instrument) {
        writer_.RecordCalibration(
            *instrument, CalibrationOf(channel, sensorBefore_, *point, request.text1, accepted),
            source_);
    }
}

void CliHistory::RecordCalibration(DeviceSession& session, const CalibrationRow& row) {
    if (const auto instrument = Instrument(session)) {
        writer_.RecordCalibration(*instrument, row, source_);
    }
}

void CliHistory::ArchiveJournal(DeviceSession& session, HistoryJournal journal,
                                const JournalRing& ring) {
    if (const auto instrument = Instrument(session)) {
        // The count arrives through this callback, which uses this object, so the object must
        // outlive the writer's work.
        writer_.ArchiveJournal(*instrument, journal, ArchivedRecords(ring),
                               [this](int64_t added) { archived_ = added; });
    }
}

std::string CliHistory::Finish(std::string json) {
    // Flushing comes first, so that a problem or an archived count from queued work is known
    // before either is looked at.
    writer_.Flush();
    const auto problem = writer_.TakeProblem();
    const size_t end = json.rfind('}');
    // Without news, or without a closing brace to insert before, the text goes back unchanged.
    if ((!problem && !archived_) || end == std::string::npos) {
        return json;
    }
    JsonWriter history;
    history.BeginObject();
    if (problem) {
        history.Field("recording", false).Field("message", HistoryProblemText(*problem));
    } else {
        history.Field("recording", true).Field("archived", *archived_);
    }
    history.EndObject();
    // Every command prints one object with fields; the history is its last field.
    json.insert(end, ",\"history\":" + history.Text());
    return json;
}
