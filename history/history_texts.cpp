/*
 * Turns history rows into the texts a reader sees, as table cells or as CSV. The column functions
 * give the heading ids and the RowTexts overloads give the cells; the two are matched by position
 * alone, so a column added, moved or removed in one must change the same way in the other. The CSV
 * functions go through one template that writes the headings first and then a line for each row.
 * Result and state words are translated here, on output, so callers must pass them as stored and
 * not already translated.
 */
#include "history/history_texts.h"

#include "device/instrument_clock.h"
#include "domain/csv_text.h"
#include "domain/date_time.h"
#include "resources/string_table.h"

namespace {

constexpr const char* kTimeFormat = "%d.%m.%Y %H:%M:%S";

std::string_view Text(StringId id) {
    return StringText(id);
}

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a new problem
// value without a text. None yields an empty view.
std::string_view HistoryProblemText(HistoryProblem problem) {
    switch (problem) {
        case HistoryProblem::Corrupt:
            return Text(StringId::kHistoryCorrupt);
        case HistoryProblem::Full:
            return Text(StringId::kHistoryFull);
        case HistoryProblem::Newer:
            return Text(StringId::kHistoryNewer);
        case HistoryProblem::NotWritable:
            return Text(StringId::kHistoryNotWritable);
        case HistoryProblem::None:
            break;
    }
    return {};
}

std::string WorkstationTimeText(int64_t seconds) {
    return FormatSeconds(ClockFromLocalTime(static_cast<std::time_t>(seconds)), kTimeFormat);
}

// Only a missing old value becomes "?"; one that was read as an empty string stays empty, so the
// two cases can be told apart.
std::string OldNewText(const ChangeRow& change) {
    return change.oldValue.value_or("?") + " → " + change.newValue;
}

std::string ChannelText(const std::optional<int32_t>& channel) {
    return channel ? std::to_string(*channel) : std::string();
}

std::span<const StringId> InstrumentColumns() {
    // The array is static because the returned span only points at it; a plain local array would
    // be gone once the function returns.
    static constexpr StringId kColumns[] = {StringId::kHistorySerial, StringId::kHistoryLastSeen,
                                            StringId::kHistoryChangeCount,
                                            StringId::kHistoryCalibrationCount};
    return kColumns;
}

std::span<const StringId> ChangeColumns() {
    static constexpr StringId kColumns[] = {StringId::kHistoryTime, StringId::kHistoryChannel,
                                            StringId::kHistoryItem, StringId::kHistoryOldNew,
                                            StringId::kHistoryResult};
    return kColumns;
}

std::span<const StringId> CalibrationColumns() {
    static constexpr StringId kColumns[] = {
        StringId::kHistoryTime,    StringId::kHistoryChannel,   StringId::kHistorySensor,
        StringId::kHistoryPoint,   StringId::kHistoryValue,     StringId::kHistoryResult,
        StringId::kRecordAsFound,  StringId::kRecordAsLeft,     StringId::kRecordGas,
        StringId::kRecordCylinder, StringId::kRecordTechnician, StringId::kRecordWarnings};
    return kColumns;
}

std::string ResultText(std::string_view result) {
    if (result == "written") {
        return std::string(Text(StringId::kResultWritten));
    }
    if (result == "failed") {
        return std::string(Text(StringId::kResultFailed));
    }
    if (result == "not-attempted") {
        return std::string(Text(StringId::kResultNotAttempted));
    }
    // A word outside the three known ones is shown as it is, so an unfamiliar result stays visible
    // instead of leaving a blank cell.
    return std::string(result);
}

std::string ReadingStateText(std::string_view state) {
    if (state == "stable") {
        return std::string(Text(StringId::kStabilityStable));
    }
    if (state == "unstable") {
        return std::string(Text(StringId::kStabilityUnstable));
    }
    if (state == "not-settled") {
        return std::string(Text(StringId::kRecordNotSettled));
    }
    if (state == "interrupted") {
        return std::string(Text(StringId::kStateInterrupted));
    }
    return std::string(state);
}

std::vector<std::string> RowTexts(const InstrumentEntry& row) {
    return {row.seen.serial, WorkstationTimeText(row.lastSeen), std::to_string(row.changes),
            std::to_string(row.calibrations)};
}

std::vector<std::string> RowTexts(const ChangeEntry& row) {
    return {WorkstationTimeText(row.time), ChannelText(row.change.channel), row.change.item,
            OldNewText(row.change), ResultText(row.change.result)};
}

namespace {

// "41.0 (стабильно)"; empty when nothing was read.
std::string ReadingWithState(const std::optional<std::string>& value, std::string_view state) {
    // Without a value the state can still say something: no value with "interrupted" gives just
    // that state's text, without brackets. The cell is empty only when both are missing.
    if (!value) {
        return state.empty() ? std::string() : ReadingStateText(state);
    }
    return state.empty() ? *value : *value + " (" + ReadingStateText(state) + ")";
}

// Joins gas, concentration and units with single spaces and skips empty parts. "CH4", "50", "%"
// give "CH4 50 %"; with the gas empty the result is "50 %", with no leading space.
std::string GasText(const CalibrationRow& c) {
    std::string text = c.gas;
    for (const std::string* part : {&c.gasConcentration, &c.gasUnits}) {
        if (!part->empty()) {
            text += (text.empty() ? "" : " ") + *part;
        }
    }
    return text;
}

}  // namespace

// Twelve cells for the twelve calibration columns. Sensor type and serial share one cell, as do
// the three gas fields, so the cells do not map one to one to the fields of the row.
std::vector<std::string> RowTexts(const CalibrationEntry& row) {
    const CalibrationRow& c = row.calibration;
    return {WorkstationTimeText(row.time),
            std::to_string(c.channel),
            c.sensorType + " " + c.sensorSerial,
            c.point,
            c.value,
            ResultText(c.result),
            ReadingWithState(c.asFound, c.asFoundState),
            ReadingWithState(c.asLeft, c.asLeftState),
            GasText(c),
            c.cylinder,
            c.technician,
            c.referenceWarnings};
}

namespace {

// Entry selects the RowTexts overload, so the caller has to pass the columns that belong to that
// row type; nothing here checks that the counts agree. An empty list still gives the heading line.
template <typename Entry>
std::string ListCsv(std::span<const StringId> columns, std::span<const Entry> rows) {
    CsvText csv;
    const std::vector<std::string> header = StringTexts(columns);
    csv.AddLine(std::vector<std::string_view>(header.begin(), header.end()));
    for (const Entry& row : rows) {
        // The views passed to AddLine point into these strings, so the vector needs a name that
        // keeps it alive through the call.
        const std::vector<std::string> texts = RowTexts(row);
        csv.AddLine(std::vector<std::string_view>(texts.begin(), texts.end()));
    }
    return csv.Text();
}

}  // namespace

std::string InstrumentsCsv(std::span<const InstrumentEntry> rows) {
    return ListCsv(InstrumentColumns(), rows);
}

std::string ChangesCsv(std::span<const ChangeEntry> rows) {
    return ListCsv(ChangeColumns(), rows);
}

std::string CalibrationsCsv(std::span<const CalibrationEntry> rows) {
    return ListCsv(CalibrationColumns(), rows);
}
