/*
 * Answers from the history file without talking to an instrument: lists of instruments, changes
 * and calibrations, archived journals, and a calibration record saved as PDF or CSV. The parse
 * functions fill CliOptions and describe mistakes through error; the run functions then use
 * required fields such as historySerial without testing them again, so parsing must have succeeded
 * first. Once a history path is known, a run opens the store for reading, prints one JSON object
 * even when there is little to show, and turns the outcome into an exit status.
 */
#include "tools/history_commands.h"

#include <ctime>
#include <filesystem>
#include <ostream>

#include "domain/csv_text.h"
#include "history/calibration_record.h"
#include "history/history_store.h"
#include "history/history_texts.h"
#include "history/journal_archive.h"
#include "resources/string_table.h"
#include "text/typed_number.h"
#include "text/whole_number.h"
#include "tools/cli_commands.h"
#include "tools/cli_history.h"
#include "tools/file_report.h"
#include "tools/json_writer.h"
#include "tools/sensor_commands.h"

namespace {

// The position of a name is stored as the journal number and later cast to HistoryJournal, so the
// order here must match that enumeration.
constexpr const char* kJournalNames[] = {"events", "measurements", "averages"};
constexpr int64_t kFirstYear = 1970;
constexpr int64_t kLastYear = 9999;
constexpr int64_t kMonths = 12;
constexpr int64_t kDays = 31;
constexpr size_t kDateLength = 10;  // YYYY-MM-DD
// The --channel error text repeats this limit.
constexpr int64_t kChannels = 8;

// The start of the day YYYY-MM-DD in the workstation's local time.
std::optional<int64_t> DayStart(const std::string& text) {
    // The exact length and both dashes are checked first, which makes the fixed substring
    // positions below valid.
    if (text.size() != kDateLength || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto year = WholeNumber(text.substr(0, 4), kFirstYear, kLastYear);
    const auto month = WholeNumber(text.substr(5, 2), 1, kMonths);
    const auto day = WholeNumber(text.substr(8, 2), 1, kDays);
    if (!year || !month || !day) {
        return std::nullopt;
    }
    std::tm calendar{};
    // std::tm counts years from 1900 and months from 0, so 2024-03-05 is stored as 124, 2 and 5.
    calendar.tm_year = static_cast<int>(*year - 1900);
    calendar.tm_mon = static_cast<int>(*month - 1);
    calendar.tm_mday = static_cast<int>(*day);
    // A negative value lets mktime work out whether daylight saving time applies on that day.
    calendar.tm_isdst = -1;
    const std::time_t start = std::mktime(&calendar);
    // mktime rolls an impossible day over instead of failing: 2023-02-30 becomes March 2, and 2 no
    // longer equals the 30 asked for.
    if (start == -1 || calendar.tm_mday != *day) {
        return std::nullopt;  // a day the month does not have
    }
    return start;
}

// Reads the words from index from on and stops at the first error. journal marks a journal
// listing, which refuses --since and requires --serial.
void ParseListOptions(const std::vector<std::string>& words, size_t from, bool journal,
                      CliOptions& o, std::string& error) {
    for (size_t i = from; i < words.size() && error.empty(); ++i) {
        // An option that is the last word or has an empty value matches no branch and ends up as a
        // bad option.
        const bool valued = i + 1 < words.size() && !words[i + 1].empty();
        if (words[i] == "--serial" && valued) {
            o.historySerial = words[++i];
        } else if (words[i] == "--csv" && valued) {
            o.csvPath = words[++i];
        } else if (words[i] == "--since" && valued && !journal) {
            o.historySince = DayStart(words[++i]);
            if (!o.historySince) {
                error = "bad --since " + words[i] + ", expected YYYY-MM-DD";
            }
        } else {
            error = "bad history option " + words[i];
        }
    }
    // RunHistoryCommand dereferences the serial number for a journal, so it has to be present.
    if (error.empty() && journal && !o.historySerial) {
        error = "history journal needs --serial S";
    }
}

// Writes only the array, as the value of the "rows" key WriteList has just written; no rows give
// an empty array rather than null.
void WriteInstruments(JsonWriter& json, std::span<const InstrumentEntry> rows) {
    json.BeginArray();
    for (const InstrumentEntry& row : rows) {
        json.BeginObject()
            .Field("serial", row.seen.serial)
            .Field("versionText", row.seen.versionText)
            .Field("firmware", row.seen.firmware)
            .Field("link", row.seen.link)
            .Field("firstSeen", WorkstationTimeText(row.firstSeen))
            .Field("lastSeen", WorkstationTimeText(row.lastSeen))
            .Field("changes", row.changes)
            .Field("calibrations", row.calibrations)
            .EndObject();
    }
    json.EndArray();
}

void WriteChanges(JsonWriter& json, std::span<const ChangeEntry> rows) {
    json.BeginArray();
    for (const ChangeEntry& row : rows) {
        json.BeginObject()
            .Field("time", WorkstationTimeText(row.time))
            .Field("serial", row.serial)
            .Field("channel", row.change.channel)
            .Field("item", row.change.item)
            .Field("old", row.change.oldValue)
            .Field("new", row.change.newValue)
            .Field("result", row.change.result)
            .Field("source", row.source)
            .EndObject();
    }
    json.EndArray();
}

// Time, serial and source belong to the history entry; the other fields come from the calibration
// row inside it.
void WriteCalibrations(JsonWriter& json, std::span<const CalibrationEntry> rows) {
    json.BeginArray();
    for (const CalibrationEntry& row : rows) {
        const CalibrationRow& c = row.calibration;
        json.BeginObject()
            .Field("time", WorkstationTimeText(row.time))
            .Field("serial", row.serial)
            .Field("channel", c.channel)
            .Field("sensorType", c.sensorType)
            .Field("sensorSerial", c.sensorSerial)
            .Field("point", c.point)
            .Field("value", c.value)
            .Field("result", c.result)
            .Field("asFound", c.asFound)
            .Field("asFoundState", c.asFoundState)
            .Field("asLeft", c.asLeft)
            .Field("asLeftState", c.asLeftState)
            .Field("gas", c.gas)
            .Field("cylinder", c.cylinder)
            .Field("technician", c.technician)
            .Field("source", row.source)
            .EndObject();
    }
    json.EndArray();
}

// The list's rows under "rows"; its CSV text.
std::string WriteList(JsonWriter& json, HistoryStore& store, const CliOptions& o) {
    // A filter option the user did not give stays empty here.
    const HistoryFilter filter{o.historySerial, o.historySince, std::nullopt, std::nullopt};
    json.Key("rows");
    if (o.historyList == "instruments") {
        // Fetched once and used for both forms, so the JSON and the CSV show the same rows.
        const auto rows = store.Instruments(filter);
        WriteInstruments(json, rows);
        return InstrumentsCsv(rows);
    }
    if (o.historyList == "changes") {
        const auto rows = store.Changes(filter);
        WriteChanges(json, rows);
        return ChangesCsv(rows);
    }
    // No test is needed: ParseHistoryCommand accepts only three list names, and journals do not
    // come through here.
    const auto rows = store.Calibrations(filter);
    WriteCalibrations(json, rows);
    return CalibrationsCsv(rows);
}

// Takes one option with its value and leaves i on the value. The caller has already made sure that
// a non-empty word follows.
void ParseRecordOption(const std::vector<std::string>& words, size_t& i, CliOptions& o,
                       std::string& error) {
    const std::string& option = words[i];
    const std::string& value = words[++i];
    if (option == "--serial") {
        o.historySerial = value;
    } else if (option == "--channel") {
        // On success error is set to empty, which loses nothing because the caller's loop stops at
        // the first error.
        const auto channel = WholeNumber(value, 1, kChannels);
        o.recordChannel = channel ? std::optional(static_cast<int32_t>(*channel)) : std::nullopt;
        error = channel ? "" : "bad --channel " + value + ", expected 1..8";
    } else if (option == "--since") {
        o.historySince = DayStart(value);
        error = o.historySince ? "" : "bad --since " + value + ", expected YYYY-MM-DD";
    } else if (option == "--tolerance") {
        // Zero and negative percentages are refused as well as text that is not a number; the 0
        // stored for unreadable text always comes with an error.
        const auto percent = TypedNumber(value, NumberKind::kFraction);
        o.tolerancePercent = percent.value_or(0);
        error =
            percent && *percent > 0 ? "" : "bad --tolerance " + value + ", expected a % above 0";
    } else if (option == "--pdf") {
        o.pdfPath = value;
    } else if (option == "--csv") {
        o.csvPath = value;
    } else {
        error = "bad calibration-record option " + option;
    }
}

}  // namespace

// False leaves the words to other parsers; true means the command was recognised, so error must
// still be checked.
bool ParseRecordCommand(const std::vector<std::string>& words, CliOptions& o, std::string& error) {
    if (words[0] != "calibration-record") {
        return false;
    }
    o.command = CliCommand::CalibrationRecord;
    for (size_t i = 1; i < words.size() && error.empty(); ++i) {
        // Every option here takes a value, so one check before the call covers them all.
        if (i + 1 == words.size() || words[i + 1].empty()) {
            error = "bad calibration-record option " + words[i];
        } else {
            ParseRecordOption(words, i, o, error);
        }
    }
    // At least one output file is required, and RunRecordCommand dereferences the serial number.
    if (error.empty() && (!o.historySerial || (!o.pdfPath && !o.csvPath))) {
        error = "calibration-record needs --serial S and --pdf FILE or --csv FILE";
    }
    return true;
}

namespace {

// Writes the record's files; false when one could not be written.
bool WriteRecordFiles(JsonWriter& json, const CalibrationRecord& record, const CliOptions& o,
                      const RecordPdfWriter& pdf, std::ostream& err) {
    bool written = true;
    if (o.pdfPath) {
        // The writer is tested before the call, so a build without one gets "written": false and
        // the message below.
        const bool done = pdf && pdf(CalibrationRecordHtml(record), *o.pdfPath);
        if (!pdf) {
            err << "tarvik-cli: this build writes no PDF\n";
        }
        json.Key("pdf").BeginObject().Field("file", *o.pdfPath).Field("written", done).EndObject();
        written = done;
    }
    // Attempted even when the PDF failed; the result is false if either file was not written.
    if (o.csvPath) {
        const bool done = WriteFileReport(
            json, "csv", *o.csvPath,
            SaveCsvFile(std::filesystem::path(*o.csvPath), CalibrationRecordCsv(record)));
        written = written && done;
    }
    return written;
}

}  // namespace

int RunRecordCommand(const CliOptions& o, const RecordPdfWriter& pdf, std::ostream& out,
                     std::ostream& err) {
    const auto path = HistoryPath(o);
    if (!path) {
        err << "tarvik-cli: calibration-record needs a history file, not --no-history\n";
        return kExitUsage;
    }
    HistoryStore store(*path, HistoryStore::Mode::Read);
    // Looked up for the instrument's details, which head the record; with no match there is no
    // front() to take and no record is built.
    const auto instruments = store.Instruments({o.historySerial, {}, {}, {}});
    // The channel is not part of this query; it goes to BuildCalibrationRecord with the other
    // choices.
    const auto rows = store.Calibrations({o.historySerial, o.historySince, {}, {}});
    const auto record =
        instruments.empty()
            ? std::nullopt
            : BuildCalibrationRecord(instruments.front().seen, rows,
                                     {o.recordChannel, o.historySince, o.tolerancePercent});
    JsonWriter json;
    json.BeginObject()
        .Field("operation", "calibration-record")
        .Field("serial", *o.historySerial)
        .Field("readable", store.Readable());
    // The object is still closed with zero points, so the reader of the output gets complete JSON
    // along with the failure status.
    if (!record) {
        err << "tarvik-cli: " << StringText(StringId::kRecordNothing) << '\n';
        out << json.Field("points", int64_t{0}).EndObject().Text() << '\n';
        return kExitNotFinished;
    }
    json.Field("channel", record->channel)
        .Field("points", static_cast<int64_t>(record->points.size()))
        .Field("nextDue", record->nextDue);
    const bool written = WriteRecordFiles(json, *record, o, pdf, err);
    if (!written) {
        err << "tarvik-cli: " << StringText(StringId::kRecordSaveFailed) << ' '
            << o.pdfPath.value_or(o.csvPath.value_or("")) << '\n';
    }
    out << json.EndObject().Text() << '\n';
    return written ? kExitFinished : kExitNotFinished;
}

bool ParseHistoryCommand(const std::vector<std::string>& words, CliOptions& o, std::string& error) {
    // A bare "history" is not claimed here and returns false without an error.
    if (words[0] != "history" || words.size() < 2) {
        return false;
    }
    o.command = CliCommand::History;
    o.historyList = words[1];
    if (words[1] == "instruments" || words[1] == "changes" || words[1] == "calibrations") {
        ParseListOptions(words, 2, false, o, error);
        return true;
    }
    // "history journal averages" matches at j = 2, which is kept in sensorNumber; its options
    // start at word 3, one later than for the lists.
    for (size_t j = 0; j < std::size(kJournalNames); ++j) {
        if (words[1] == "journal" && words.size() > 2 && words[2] == kJournalNames[j]) {
            o.sensorNumber = static_cast<int32_t>(j);
            ParseListOptions(words, 3, true, o, error);
            return true;
        }
    }
    error =
        "bad history command, expected instruments, changes, calibrations or journal "
        "events|measurements|averages";
    return true;
}

int RunHistoryCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
    const auto path = HistoryPath(o);
    if (!path) {
        err << "tarvik-cli: history needs a history file, not --no-history\n";
        return kExitUsage;
    }
    HistoryStore store(*path, HistoryStore::Mode::Read);
    JsonWriter json;
    json.BeginObject()
        .Field("operation", "history " + o.historyList)
        .Field("file", path->string())
        .Field("readable", store.Readable());
    // Stays true when no CSV was asked for, so only a failed write counts against the command.
    bool saved = true;
    if (o.historyList == "journal") {
        // Turns the index stored by ParseHistoryCommand back into a journal, which also decides
        // the record size used below.
        const auto journal = static_cast<HistoryJournal>(o.sensorNumber);
        const auto records = store.JournalRecords(*o.historySerial, journal);
        json.Field("journal", kJournalNames[o.sensorNumber]).Field("serial", *o.historySerial);
        // Adds the records to the object already open and is given the CSV path too, so there is
        // no separate file report as for the lists.
        saved = WriteJournalRecords(json, ArchiveRing(records, RecordBytes(journal)), o,
                                    o.csvPath.value_or(""));
    } else {
        const std::string csv = WriteList(json, store, o);
        if (o.csvPath) {
            saved = WriteFileReport(json, "csv", *o.csvPath,
                                    SaveCsvFile(std::filesystem::path(*o.csvPath), csv));
        }
    }
    out << json.EndObject().Text() << '\n';
    // A history that could not be read still prints its JSON, with "readable" false, but does not
    // count as finished.
    return store.Readable() && saved ? kExitFinished : kExitNotFinished;
}
