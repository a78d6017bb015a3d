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

std::string InstrumentsCsv(std::span<const InstrumentEntry> rows) {
    CsvText csv;
    csv.AddLine({Text(StringId::kHistorySerial), Text(StringId::kHistoryLastSeen),
                 Text(StringId::kHistoryChangeCount), Text(StringId::kHistoryCalibrationCount)});
    for (const InstrumentEntry& row : rows) {
        csv.AddLine({row.seen.serial, WorkstationTimeText(row.lastSeen),
                     std::to_string(row.changes), std::to_string(row.calibrations)});
    }
    return csv.Text();
}

std::string ChangesCsv(std::span<const ChangeEntry> rows) {
    CsvText csv;
    csv.AddLine({Text(StringId::kHistoryTime), Text(StringId::kHistoryChannel),
                 Text(StringId::kHistoryItem), Text(StringId::kHistoryOldNew),
                 Text(StringId::kHistoryResult)});
    for (const ChangeEntry& row : rows) {
        csv.AddLine({WorkstationTimeText(row.time), ChannelText(row.change.channel),
                     row.change.item, OldNewText(row.change), row.change.result});
    }
    return csv.Text();
}

std::string CalibrationsCsv(std::span<const CalibrationEntry> rows) {
    CsvText csv;
    csv.AddLine({Text(StringId::kHistoryTime), Text(StringId::kHistoryChannel),
                 Text(StringId::kHistorySensor), Text(StringId::kHistoryPoint),
                 Text(StringId::kHistoryValue), Text(StringId::kHistoryResult)});
    for (const CalibrationEntry& row : rows) {
        const CalibrationRow& c = row.calibration;
        csv.AddLine({WorkstationTimeText(row.time), std::to_string(c.channel),
                     c.sensorType + " " + c.sensorSerial, c.point, c.value, c.result});
    }
    return csv.Text();
}
