/*
 * Parses and runs the commands for a sensor channel and for the instrument's journals.
 * ParseSensorCommand checks the words and stores the operands in CliOptions, where sensorNumber
 * means a journal, an index or a kind depending on the command. RunSensorCommand relies on these
 * checks: it runs the engine's operation through the session, writes one JSON object and returns
 * an exit code. That code reports success only when the operation finished and its outcome was
 * accepted, written or complete. A history, where the session has one, is told before and after
 * the operations it records.
 */
#include "tools/sensor_commands.h"

#include <array>
#include <filesystem>
#include <ostream>

#include "commissioning/sensor_items.h"
#include "device/journal_words.h"
#include "device/raw_bytes.h"
#include "domain/csv_text.h"
#include "domain/date_time.h"
#include "domain/journal_texts.h"
#include "modbus/sensor_vocabulary.h"
#include "resources/window_messages.h"
#include "text/whole_number.h"
#include "tools/cli_commands.h"
#include "tools/cli_history.h"
#include "tools/device_json.h"
#include "tools/device_session.h"
#include "tools/file_report.h"
#include "tools/json_writer.h"
#include "tools/profile_commands.h"
#include "tools/sensor_service_commands.h"

namespace {

constexpr const char* kTimeFormat = "%Y.%m.%d %H:%M:%S";
// The highest operands accepted by read-internal and write-internal, both inclusive.
constexpr int64_t kLastInternalIndex = 36;
constexpr int64_t kLastInternalKind = 39;
// The number of text fields that WriteRequestOf fills in a request.
constexpr size_t kInternalTexts = 5;
// One hour.
constexpr int64_t kMaxLoopPeriodMs = 3'600'000;

// These numbers are also positions in the flags of clear-journals and are cast to HistoryJournal,
// so they must stay 0 to 2 and agree with that type.
constexpr int32_t kEventsJournal = 0;
constexpr int32_t kMeasurementsJournal = 1;
constexpr int32_t kAveragesJournal = 2;

struct JournalName {
    const char* name;
    int32_t index;
};
constexpr std::array<JournalName, 3> kJournals = {{{"events", kEventsJournal},
                                                   {"measurements", kMeasurementsJournal},
                                                   {"averages", kAveragesJournal}}};

// The name must match exactly. The pointer leads into the constant table and is null for an
// unknown name, so callers use it as a test as well.
const JournalName* FindJournal(const std::string& word) {
    for (const JournalName& journal : kJournals) {
        if (word == journal.name) {
            return &journal;
        }
    }
    return nullptr;
}

// read-journal's options after the journal's name: --csv FILE, and --only-exceedances for
// measurements.
void ParseJournalOptions(const std::vector<std::string>& words, CliOptions& o, std::string& error) {
    // Stops at the first bad option, so the error names that one. The word after --csv is taken as
    // the file name whatever it looks like; a --csv at the end or before an empty word falls
    // through to the error.
    for (size_t i = 0; i < words.size() && error.empty(); ++i) {
        if (words[i] == "--csv" && i + 1 < words.size() && !words[i + 1].empty()) {
            o.csvPath = words[++i];
        } else if (words[i] == "--partial") {
            // The journal's index must already be in sensorNumber when this runs, as the next
            // option is accepted for measurements only.
            o.partialCsv = true;
        } else if (words[i] == "--only-exceedances" && o.sensorNumber == kMeasurementsJournal) {
            o.onlyExceedances = true;
        } else {
            error = "bad read-journal option " + words[i] +
                    ", expected --csv FILE, --partial or, for measurements, --only-exceedances";
        }
    }
    // Checked after the loop so that --partial may stand before or after --csv.
    if (error.empty() && o.partialCsv && !o.csvPath) {
        error = "read-journal --partial needs --csv FILE";
    }
}

// Accepts 0 to last, both included, and leaves sensorNumber untouched on an error. The limits
// passed are below 40, so the narrowing loses nothing.
bool ParseNumberOperand(const std::string& word, int64_t last, const char* what, CliOptions& o,
                        std::string& error) {
    const auto number = WholeNumber(word, 0, last);
    if (!number) {
        error = std::string("bad ") + what + " " + word;
        return false;
    }
    o.sensorNumber = static_cast<int32_t>(*number);
    return true;
}

// Every value of the kind within its quantity, so that a typing error or a value the sensor
// cannot take is refused before anything is sent instead of reaching the sensor.
bool CheckInternalTexts(CliOptions& o, std::string& error) {
    // Needs the kind in sensorNumber. A kind with no values is refused whatever was typed, and the
    // others need exactly their number of values, neither fewer nor more.
    const size_t values = SettingValueCount(o.sensorNumber);
    if (values == 0 || o.sensorTexts.size() != values) {
        error = "bad write-internal: kind " + std::to_string(o.sensorNumber) + " takes " +
                (values > 0 ? std::to_string(values) + " value(s)" : std::string("nothing"));
        return false;
    }
    for (size_t k = 0; k < values; ++k) {
        const QuantityCheck value = InternalValue(o.sensorTexts[k], o.sensorNumber, k);
        if (!value) {
            error = "bad value " + o.sensorTexts[k] + " for kind " +
                    std::to_string(o.sensorNumber) + ": " + value.refusal;
            return false;
        }
        // The checked text replaces the typed one, so the request carries the form that the check
        // returned.
        o.sensorTexts[k] = value.text;
    }
    return true;
}

// A terminal line goes to the sensor as typed: it must be one line the sensor takes.
bool CheckTerminalLine(const std::string& line, std::string& error) {
    switch (CheckSensorLine(line)) {
        case SensorLineFault::ControlCharacter:
            error = "bad terminal text: a line break or another control character";
            return false;
        case SensorLineFault::TooLong:
            // The message gives the length left for typing: the line's limit less the bytes of the
            // line end.
            error = "bad terminal text: longer than " +
                    std::to_string(kSensorLineMax - kSensorLineEnd.size()) + " bytes";
            return false;
        case SensorLineFault::None:
            break;
    }
    return true;
}

void WriteEntry(JsonWriter& json, const char* name, const PlainEntry& entry) {
    json.Key(name);
    // The key is written in both cases, so a reader finds null for an item that was not read
    // instead of a missing key.
    entry.valid ? json.String(entry.texts[0]) : json.Null();
}

template <size_t K>
void WriteFields(JsonWriter& json, const char* name, const std::array<std::string, K>& texts,
                 int32_t valid) {
    json.Key(name);
    if (!valid) {
        json.Null();
        return;
    }
    json.BeginArray();
    for (const std::string& text : texts) {
        json.String(text);
    }
    json.EndArray();
}

// Writes the same keys in the same order whatever was read. The table only points into d and is
// used up within this call.
void WriteSensorData(JsonWriter& json, const SensorData& d) {
    json.BeginObject();
    const std::pair<const char*, const PlainEntry*> passport[] = {
        {"IS", &d.IS}, {"DS", &d.DS}, {"CD", &d.CD}, {"CA", &d.CA}, {"UT", &d.UT}, {"CH", &d.CH},
        {"CL", &d.CL}, {"IM", &d.IM}, {"KS", &d.KS}, {"SS", &d.SS}, {"V1", &d.V1}, {"C1", &d.C1},
        {"V2", &d.V2}, {"C2", &d.C2}, {"S1", &d.S1}, {"S2", &d.S2}, {"AV", &d.AV}, {"RG", &d.RG},
        {"WH", &d.WH}, {"TG", &d.TG}, {"LE", &d.LE}};
    for (const auto& [name, entry] : passport) {
        WriteEntry(json, name, *entry);
    }
    WriteFields(json, "PI", d.PI.texts, d.PI.valid);
    WriteFields(json, "R0", d.R0.texts, d.R0.valid);
    WriteFields(json, "LP", d.LP.texts, d.LP.valid);
    WriteFields(json, "CP", d.CP.texts, d.CP.valid);
    // K has an array of validity flags, unlike the items above; the first flag decides whether its
    // texts are shown.
    WriteFields(json, "K", d.K.texts, d.K.valid[0]);
    json.EndObject();
}

// A record's time and its 32-bit words as they were stored; the object stays open for the
// record's texts.
template <typename Record>
void BeginRecord(JsonWriter& json, const Record& record) {
    // The first word is the record's time, so it appears both as "time" and as the first of
    // "words".
    const uint32_t time = LoadLe32(record.bytes, 0);
    json.BeginObject()
        .Field("time", time)
        .Field("timeText", FormatSeconds(time, kTimeFormat))
        .Key("words")
        .BeginArray();
    // Takes whole words only: 16 bytes give 4 words, at offsets 0, 4, 8 and 12. Each is widened
    // from unsigned to 64 bits, so 0xFFFFFFFF is written as 4294967295 and not as -1.
    for (size_t w = 0; w < record.bytes.size() / 4; ++w) {
        json.Number(int64_t{LoadLe32(record.bytes, 4 * w)});
    }
    json.EndArray();
}

// Events with the time and text of the events page; the CSV file in the same order.
std::string WriteEvents(JsonWriter& json, const SensorJournalContent& content,
                        const std::optional<JournalPart>& part) {
    // The loop pairs event i with raw record i, so EventsOf must return one event for each record,
    // in the same order.
    const std::vector<JournalEvent> events = EventsOf(content.records);
    json.BeginArray();
    for (size_t i = 0; i < events.size(); ++i) {
        BeginRecord(json, content.records[i]);
        json.Field("shownTime", EventTimeText(events[i]))
            .Field("text", EventText(events[i]))
            .EndObject();
    }
    json.EndArray();
    // The CSV text is made in any case; WriteJournalRecords decides whether it goes to a file. The
    // part, when set, is passed on so that the text can tell it is incomplete.
    return EventJournalCsv(events, part);
}

// Measurement or averaging records with the cell of each channel they cover (null for the
// others); the CSV file in the same order.
std::string WriteMeasurements(JsonWriter& json, const SensorMeJournalContent& content,
                              CellRule rule, const std::optional<JournalPart>& part) {
    // As with the events, record i is paired with the raw bytes of record i.
    const std::vector<JournalMeasurement> records = MeasurementsOf(content.records);
    json.BeginArray();
    for (size_t i = 0; i < records.size(); ++i) {
        BeginRecord(json, content.records[i]);
        json.Key("cells").BeginArray();
        // The array has one place for each channel, so the position tells the channel even where
        // the cell is null.
        for (size_t channel = 0; channel < kJournalChannels; ++channel) {
            const auto cell = MeasurementCell(records[i], channel, rule);
            cell ? json.String(*cell) : json.Null();
        }
        json.EndArray().EndObject();
    }
    json.EndArray();
    return MeasurementJournalCsv(records, rule, part);
}

// Used for measurements and averages; events have no cells. The averages rule comes first because
// --only-exceedances concerns measurements alone.
CellRule RuleOf(const CliOptions& o) {
    if (o.sensorNumber == kAveragesJournal) {
        return CellRule::Value;
    }
    return o.onlyExceedances ? CellRule::OnlyMarked : CellRule::Marked;
}

}  // namespace

// Channels are typed from 1 and stored from 0: "3" is stored as 2. On an error the option keeps
// its earlier value.
bool ParseChannel(const std::string& word, CliOptions& o, std::string& error) {
    const auto channel = WholeNumber(word, 1, kMaxChannels);
    if (!channel) {
        error = "bad channel " + word + ", expected 1..8";
        return false;
    }
    o.sensorChannel = static_cast<int32_t>(*channel - 1);
    return true;
}

// The index is the value's place within the kind, from 0. CheckInternalTexts asks only for indexes
// below SettingValueCount; a pair without a quantity gets a default result.
QuantityCheck InternalValue(const std::string& text, int32_t kind, size_t index) {
    const Quantity* quantity = SettingQuantity(kind, index);
    return quantity != nullptr ? CheckQuantityText(*quantity, text) : QuantityCheck{};
}

// A part of the journal replaces no file unless asked to: the file may hold a whole one.
bool WriteJournalRecords(JsonWriter& json, const JournalRing& ring, const CliOptions& o,
                         const std::string& csvPath) {
    // Set only when the ring was not read whole, for example 120 of 500 records; from here on, a
    // set part means an incomplete journal.
    std::optional<JournalPart> part;
    if (JournalReadIncomplete(ring.state)) {
        part = JournalPart{ring.state.progress, ring.state.total};
    }
    // The key is written before the branches because each of them writes the array that is its
    // value.
    json.Key("records");
    std::string csv;
    size_t records = 0;
    if (o.sensorNumber == kEventsJournal) {
        SensorJournalContent content;
        CopyJournal(ring, content);
        csv = WriteEvents(json, content, part);
        records = content.records.size();
    } else {
        SensorMeJournalContent content;
        // The filter is applied while copying, so the JSON, the CSV text and the record count all
        // rest on the same selection.
        CopyJournal(ring, content, o.onlyExceedances);
        csv = WriteMeasurements(json, content, RuleOf(o), part);
        records = content.records.size();
    }
    if (csvPath.empty()) {
        return true;
    }
    const std::filesystem::path path(csvPath);
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone also counts as an
    // existing file and is kept. The error code overload reports a failed lookup without throwing.
    const bool kept = part && !o.partialCsv &&
                      std::filesystem::exists(std::filesystem::symlink_status(path, error));
    json.Key("csv").BeginObject().Field("file", csvPath).Field("partial", part.has_value());
    // Both cases write no file but differ in the result: no records leaves nothing to save and
    // returns true, while a part held back from an existing file returns false and so makes the
    // command not finished.
    if (records == 0 || kept) {
        json.Field("written", false).EndObject();
        return records == 0;
    }
    // The outcome's fields go into the "csv" object, which is why it is closed only afterwards.
    const bool written = WriteFileOutcome(json, SaveCsvFile(path, csv));
    json.EndObject();
    return written;
}

namespace {

// Whatever was read, also after a failure, goes into the file, which then says that it
// holds a part of the journal; an existing file is replaced by a part only with --partial.
// With no record read, as the page, it writes none and an existing file keeps what it held.
int ReadJournal(DeviceSession& session, const CliOptions& o, JsonWriter& json) {
    Engine& engine = session.Device();
    std::string csvPath = o.csvPath.value_or("");
    if (csvPath.find(kSerialMark) != std::string::npos) {
        session.ReadDevice();  // the file is named by the instrument's serial number
        csvPath = WithSerial(csvPath, session.Data());
    }
    // The history learns which instrument this is before the journal is read and archived for it.
    if (session.history != nullptr) {
        session.history->Identify(session);
    }
    const bool finished = session.Run([&] {
        switch (o.sensorNumber) {
            case kEventsJournal:
                return engine.ReadEventJournal();
            case kMeasurementsJournal:
                return engine.ReadMeasurementJournal();
            // Parsing admits only the three journals, so the remaining value is the averages.
            default:
                return engine.ReadAverageJournal();
        }
    });
    auto engineData = engine.Data();
    // The ring is a reference into the engine's data, so engineData must stay in scope until the
    // last use of the ring below.
    const JournalRing& ring = o.sensorNumber == kEventsJournal         ? engineData->eventRing
                              : o.sensorNumber == kMeasurementsJournal ? engineData->measurementRing
                                                                       : engineData->averageRing;
    // A run can finish and still leave the ring incomplete, so both are tested and both are
    // reported.
    const bool complete = finished && !JournalReadIncomplete(ring.state);
    json.Field("finished", finished)
        .Field("complete", complete)
        .Field("status", ring.state.status)
        .Field("progress", ring.state.progress)
        .Field("total", ring.state.total);
    if (session.history != nullptr) {
        session.history->ArchiveJournal(session, static_cast<HistoryJournal>(o.sensorNumber), ring);
    }
    const bool saved = WriteJournalRecords(json, ring, o, csvPath);
    // Success needs a whole journal and a saved file; a part saved with --partial still gives
    // kExitNotFinished.
    return complete && saved ? kExitFinished : kExitNotFinished;
}

// Finished when every item asked for was written: LE is not written to a sensor that is not
// optical, and stays "not attempted".
int WriteSensor(DeviceSession& session, const CliOptions& o, std::ostream& out) {
    Engine& engine = session.Device();
    // The words are parsed a second time here; ParseSensorCommand already reported their errors,
    // so only the set is used.
    const SensorWriteSet set = ParseSensorWrite(o.assignments).set;
    // The earlier values must be taken before the write, or the history could not tell what was
    // changed. Without a history this step is left out.
    const SensorData before = session.history != nullptr
                                  ? session.history->SensorBefore(session, o.sensorChannel)
                                  : SensorData{};
    // The empty device set means that no item of the instrument itself is asked for.
    const bool finished =
        session.Run([&] { return engine.WriteSensor(o.sensorChannel, set, DeviceWriteSet{}); });
    const WriteStatusTable status = session.WriteStatuses();
    if (session.history != nullptr) {
        session.history->RecordSensorWrite(session, o.sensorChannel, before, {set, {}}, status);
    }
    JsonWriter json;
    json.BeginObject().Field("operation", "write-sensor").Field("finished", finished);
    WriteItemStatuses(json.Key("writeStatus"), status);
    {
        auto engineData = engine.Data();
        WriteSensorData(json.Key("sensor"), engineData->sensorData);
    }
    out << json.EndObject().Text() << '\n';
    // The statuses count as well as the run: an item left unwritten gives kExitNotFinished even
    // when the run finished.
    return finished && AllWritten(set, status) ? kExitFinished : kExitNotFinished;
}

InternalWriteRequest WriteRequestOf(const CliOptions& o) {
    InternalWriteRequest request;
    request.kind = o.sensorNumber;
    std::array<std::string*, kInternalTexts> texts = {
        &request.text1, &request.text2, &request.text3, &request.text4, &request.text5};
    // The loop ends at the shorter of the two lists: two texts fill text1 and text2, and the other
    // fields keep their defaults.
    for (size_t k = 0; k < kInternalTexts && k < o.sensorTexts.size(); ++k) {
        *texts[k] = o.sensorTexts[k];
    }
    return request;
}

}  // namespace

// Expects at least one word. The result false means that the words form none of these commands, by
// name or by number of operands, and leaves the error alone. The result true means the command was
// recognised, even when an operand was bad; the error then says why.
bool ParseSensorCommand(const std::vector<std::string>& words, CliOptions& o, std::string& error) {
    const std::string& name = words[0];
    const size_t operands = words.size() - 1;
    const auto rest = [&](size_t from) {
        return std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(from),
                                        words.end());
    };
    // The operands are counted without the name, so words[1] exists wherever at least one is
    // required.
    if (name == "read-sensor" && operands == 1) {
        o.command = CliCommand::ReadSensor;
        ParseChannel(words[1], o, error);
    } else if (name == "write-sensor" && operands >= 2) {
        o.command = CliCommand::WriteSensor;
        o.assignments = rest(2);
        ParseChannel(words[1], o, error);
        // The assignments are checked only after a good channel, so that a channel error is not
        // overwritten.
        if (error.empty()) {
            error = ParseSensorWrite(o.assignments).error;
        }
    } else if (name == "read-journal" && operands >= 1 && FindJournal(words[1])) {
        o.command = CliCommand::ReadJournal;
        // The index goes in before the options are parsed, because they depend on which journal it
        // is.
        o.sensorNumber = FindJournal(words[1])->index;
        ParseJournalOptions(rest(2), o, error);
    } else if (name == "clear-journals" && operands >= 1) {
        o.command = CliCommand::ClearJournals;
        // A journal may be named twice; RunSensorCommand only sets its flag again.
        o.sensorTexts = rest(1);
        for (const std::string& word : o.sensorTexts) {
            if (!FindJournal(word)) {
                error = "bad journal " + word + ", expected events, measurements or averages";
            }
        }
    } else if (name == "terminal" && operands == 2) {
        o.command = CliCommand::Terminal;
        o.sensorTexts = rest(2);
        // The chain stops at the first check that fails, so its error is the one reported. The
        // same holds for the chains below.
        ParseChannel(words[1], o, error) && CheckTerminalLine(words[2], error);
    } else if (name == "read-internal" && operands == 2) {
        o.command = CliCommand::ReadInternal;
        ParseChannel(words[1], o, error) &&
            ParseNumberOperand(words[2], kLastInternalIndex, "index", o, error);
    } else if (name == "write-internal" && operands >= 3) {
        o.command = CliCommand::WriteInternal;
        o.sensorTexts = rest(3);
        // The order matters: CheckInternalTexts reads the kind that ParseNumberOperand has just
        // stored.
        ParseChannel(words[1], o, error) &&
            ParseNumberOperand(words[2], kLastInternalKind, "kind", o, error) &&
            CheckInternalTexts(o, error);
    } else if (name == "loop" && operands == 5 && words[2] == "--period" && words[4] == "--for") {
        o.command = CliCommand::Loop;
        // For "loop 3 --period 500 --for 20" the period is words[3] and the number of points
        // words[5]; channel 3 is stored as 2. Zero is refused for both.
        const auto period = WholeNumber(words[3], 1, kMaxLoopPeriodMs);
        const auto points = WholeNumber(words[5], 1, kMaxLoopPoints);
        if (!period || !points) {
            error = "bad loop, expected loop CH --period MS --for N";
        } else {
            o.loopPeriodMs = static_cast<int32_t>(*period);
            o.loopPoints = static_cast<int32_t>(*points);
            ParseChannel(words[1], o, error);
        }
    } else if (name == "heater-log" && (operands == 1 || (operands == 3 && words[2] == "--log"))) {
        o.command = CliCommand::HeaterLog;
        ParseChannel(words[1], o, error) &&
            (operands == 1 || ParseLogParameters(words[3], o, error));
    } else {
        return false;
    }
    return true;
}

// Must name each command that RunSensorCommand handles, and no others, since that method takes an
// unlisted command for write-internal.
bool IsSensorCommand(CliCommand command) {
    switch (command) {
        case CliCommand::ReadSensor:
        case CliCommand::ReadJournal:
        case CliCommand::ClearJournals:
        case CliCommand::Terminal:
        case CliCommand::ReadInternal:
        case CliCommand::WriteInternal:
        case CliCommand::Loop:
        case CliCommand::WriteSensor:
        case CliCommand::HeaterLog:
            return true;
        default:
            return false;
    }
}

// Expects options that ParseSensorCommand filled without an error: it looks up journal names and
// takes the first text without checking them again.
int RunSensorCommand(DeviceSession& session, const CliOptions& o, std::ostream& out) {
    Engine& engine = session.Device();
    // These three write their whole output themselves, so they leave before a JSON object is begun
    // here.
    if (o.command == CliCommand::Loop) {
        return RunLoop(session, o, out);
    }
    if (o.command == CliCommand::HeaterLog) {
        return RunHeaterLog(session, o, out);
    }
    if (o.command == CliCommand::WriteSensor) {
        return WriteSensor(session, o, out);
    }
    JsonWriter json;
    json.BeginObject();
    bool finished = false;
    bool accepted = true;  // a sensor's refusal of a write is not finished work
    switch (o.command) {
        case CliCommand::ReadJournal: {
            // ReadJournal writes its own "finished" field and works out its own exit code, so the
            // common ending below is passed by.
            const int status = ReadJournal(session, o, json);
            out << json.EndObject().Text() << '\n';
            return status;
        }
        case CliCommand::ClearJournals: {
            // The places follow the journal indexes, which is also the order of the three
            // arguments: "events averages" gives true, false, true.
            std::array<bool, 3> chosen{};
            for (const std::string& word : o.sensorTexts) {
                chosen[static_cast<size_t>(FindJournal(word)->index)] = true;
            }
            finished =
                session.Run([&] { return engine.ClearJournals(chosen[0], chosen[1], chosen[2]); });
            // The clear opens the instrument for writing; one left open is work not finished.
            accepted = session.WriteStatuses()[kLockItem] == WriteStatus::Written;
            json.Field("locked", accepted);
            break;
        }
        case CliCommand::Terminal: {
            // The sensor gets the text as typed; the output shows it only after MaskAccessCode.
            // The answer is that of the newest log entry, or empty when the log has none.
            finished = session.Run(
                [&] { return engine.SendTerminalCommand(o.sensorChannel, o.sensorTexts[0]); });
            SensorTerminalLog log;
            engine.CopyTerminalLog(log);
            json.Field("sent", MaskAccessCode(o.sensorTexts[0]))
                .Field("answer", log.empty() ? "" : log.back().answer);
            break;
        }
        case CliCommand::ReadSensor:
            finished = session.Run([&] { return engine.ReadSensor(o.sensorChannel); });
            break;
        // The read call takes only an index, so the channel has to be set in the engine's data
        // before the run.
        case CliCommand::ReadInternal:
            engine.Data()->channelIndex =
                o.sensorChannel;  // the channel of the last sensor request
            finished = session.Run([&] { return engine.ReadInternalSettings(o.sensorNumber); });
            break;
        // What is left is write-internal. The channel is set first, as for the read, and the
        // history prepares before the write and records after it, with the result.
        default: {
            engine.Data()->channelIndex = o.sensorChannel;
            if (session.history != nullptr) {
                session.history->PrepareCalibration(session, o.sensorChannel, o.sensorNumber);
            }
            finished = session.Run([&] { return engine.WriteInternalSettings(WriteRequestOf(o)); });
            // Counts only together with a finished run, so the history and the "accepted" field
            // get both conditions joined.
            accepted = engine.Data()->internalWriteAccepted;
            if (session.history != nullptr) {
                session.history->RecordInternalWrite(session, o.sensorChannel, WriteRequestOf(o),
                                                     finished && accepted);
            }
            json.Field("accepted", finished && accepted);
            break;
        }
    }
    json.Field("finished", finished);
    {
        // Taken after the operation, so the output holds the sensor's data as they stand then; the
        // inner block lets go of the engine's data before the text is written out.
        auto engineData = engine.Data();
        WriteSensorData(json.Key("sensor"), engineData->sensorData);
    }
    out << json.EndObject().Text() << '\n';
    return finished && accepted ? kExitFinished : kExitNotFinished;
}
