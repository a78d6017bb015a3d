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

std::string OldNewText(const ChangeRow& change) {
    return change.oldValue.value_or("?") + " → " + change.newValue;
}

std::string ChannelText(const std::optional<int32_t>& channel) {
    return channel ? std::to_string(*channel) : std::string();
}

std::span<const StringId> InstrumentColumns() {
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
    static constexpr StringId kColumns[] = {StringId::kHistoryTime,   StringId::kHistoryChannel,
                                            StringId::kHistorySensor, StringId::kHistoryPoint,
                                            StringId::kHistoryValue,  StringId::kHistoryResult};
    return kColumns;
}

std::vector<std::string> RowTexts(const InstrumentEntry& row) {
    return {row.seen.serial, WorkstationTimeText(row.lastSeen), std::to_string(row.changes),
            std::to_string(row.calibrations)};
}

std::vector<std::string> RowTexts(const ChangeEntry& row) {
    return {WorkstationTimeText(row.time), ChannelText(row.change.channel), row.change.item,
            OldNewText(row.change), row.change.result};
}

std::vector<std::string> RowTexts(const CalibrationEntry& row) {
    const CalibrationRow& c = row.calibration;
    return {WorkstationTimeText(row.time),
            std::to_string(c.channel),
            c.sensorType + " " + c.sensorSerial,
            c.point,
            c.value,
            c.result};
}

namespace {

template <typename Entry>
std::string ListCsv(std::span<const StringId> columns, std::span<const Entry> rows) {
    CsvText csv;
    const std::vector<std::string> header = StringTexts(columns);
    csv.AddLine(std::vector<std::string_view>(header.begin(), header.end()));
    for (const Entry& row : rows) {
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
