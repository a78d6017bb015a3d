#include "history/calibration_record.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <type_traits>

#include "domain/csv_text.h"
#include "domain/date_time.h"
#include "history/history_texts.h"
#include "resources/string_table.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kDeviationDecimals = 2;
constexpr double kPercent = 100;
constexpr int kToleranceDigits = 6;

std::string Text(StringId id) {
    return std::string(StringText(id));
}

bool IsFactoryStep(const CalibrationRow& row) {
    return row.point.starts_with("factory-");
}

bool IsConcentrationPoint(const CalibrationRow& row) {
    return row.point == "C1" || row.point == "C2";
}

// The local day of a workstation time, "DD.MM.YYYY".
std::string DayText(int64_t seconds) {
    return WorkstationTimeText(seconds).substr(0, 10);
}

int64_t DayStartOf(int64_t seconds) {
    auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::string Signed(double value) {
    std::string text = value > 0 ? "+" : "";
    text += FormatFixed(value, kDeviationDecimals);
    return text;
}

std::string ReadingText(const std::optional<std::string>& value, const std::string& state) {
    if (!value) {
        return {};
    }
    if (state == "not-settled") {
        return *value + " (" + Text(StringId::kRecordNotSettled) + ")";
    }
    if (state == "unstable") {
        return *value + " (" + Text(StringId::kStabilityUnstable) + ")";
    }
    return *value;
}

// A refusal fails whatever was read; a reading as left that never settled fails too, since it
// shows nothing the sensor will keep.
std::string VerdictOf(const CalibrationRow& row, std::optional<double> deviation,
                      double tolerance) {
    if (row.result != "written") {
        return Text(StringId::kRecordRefused);
    }
    if (!deviation) {
        return {};
    }
    const bool pass = row.asLeftState != "not-settled" && std::abs(*deviation) <= tolerance;
    return Text(pass ? StringId::kRecordPass : StringId::kRecordFail);
}

CalibrationRecordPoint PointOf(const CalibrationEntry& entry, double tolerance) {
    const CalibrationRow& row = entry.calibration;
    std::optional<double> deviation;
    if (IsConcentrationPoint(row)) {
        deviation = DeviationPercent(row);
    }
    return {WorkstationTimeText(entry.time),
            row.point,
            row.value,
            ReadingText(row.asFound, row.asFoundState),
            ReadingText(row.asLeft, row.asLeftState),
            deviation ? Signed(*deviation) : std::string(),
            VerdictOf(row, deviation, tolerance)};
}

// The newest non-empty text of a field among the chosen rows, newest first.
template <typename Field>
auto Newest(std::span<const CalibrationEntry* const> rows, Field field) {
    for (const CalibrationEntry* row : rows) {
        const auto& value = row->calibration.*field;
        if (value != std::remove_cvref_t<decltype(value)>{}) {
            return value;
        }
    }
    return std::remove_cvref_t<decltype(rows[0]->calibration.*field)>{};
}

std::string ExpiresText(std::optional<int64_t> expires, int64_t calibrated) {
    if (!expires) {
        return {};
    }
    std::string text = DayText(*expires);
    // A cylinder is good through its expiry day.
    if (*expires + kSecondsPerDay <= calibrated) {
        text += " (" + Text(StringId::kRecordExpired) + ")";
    }
    return text;
}

// The record's fields in the order they are printed.
std::vector<std::pair<StringId, std::string>> Fields(const CalibrationRecord& r) {
    return {{StringId::kRecordInstrument, r.serial},
            {StringId::kRecordVersion, r.versionText},
            {StringId::kRecordChannel, std::to_string(r.channel)},
            {StringId::kRecordSensor, r.sensor},
            {StringId::kRecordAnalyte, r.analyte},
            {StringId::kRecordRange, r.range},
            {StringId::kRecordDate, r.date},
            {StringId::kRecordGas, r.gas},
            {StringId::kRecordCylinder, r.cylinder},
            {StringId::kRecordExpires, r.cylinderExpires},
            {StringId::kRecordTolerance, r.tolerance},
            {StringId::kRecordTechnician, r.technician},
            {StringId::kRecordNextDue, r.nextDue}};
}

constexpr StringId kPointColumns[] = {StringId::kRecordTime,      StringId::kRecordPoint,
                                      StringId::kRecordReference, StringId::kRecordAsFound,
                                      StringId::kRecordAsLeft,    StringId::kRecordDeviation,
                                      StringId::kRecordVerdict};

std::vector<std::string> PointTexts(const CalibrationRecordPoint& p) {
    return {p.time, p.point, p.reference, p.asFound, p.asLeft, p.deviation, p.verdict};
}

}  // namespace

std::optional<int64_t> ExpiryDay(std::string_view text) {
    const auto day = ParseInstrumentDate(text);  // the calendar day, by UTC rules
    if (!day) {
        return std::nullopt;
    }
    auto utc = static_cast<std::time_t>(*day);
    std::tm calendar{};
    gmtime_r(&utc, &calendar);
    calendar.tm_isdst = -1;
    return std::mktime(&calendar);
}

std::optional<double> DeviationPercent(const CalibrationRow& row) {
    const auto reference = WholeDecimalText(row.value);
    const auto left = row.asLeft ? WholeDecimalText(*row.asLeft) : std::nullopt;
    const auto low = WholeDecimalText(row.rangeLow);
    const auto high = WholeDecimalText(row.rangeHigh);
    if (!reference || !left || !low || !high || !(*high > *low)) {
        return std::nullopt;
    }
    return (*left - *reference) / (*high - *low) * kPercent;
}

std::optional<CalibrationRecord> BuildCalibrationRecord(const InstrumentSeen& instrument,
                                                        std::span<const CalibrationEntry> rows,
                                                        const RecordChoice& choice) {
    const auto newest = std::ranges::find_if(rows, [&](const CalibrationEntry& entry) {
        return !IsFactoryStep(entry.calibration) &&
               (!choice.channel || entry.calibration.channel == *choice.channel);
    });
    if (newest == rows.end()) {
        return std::nullopt;
    }
    const int64_t since = choice.since.value_or(DayStartOf(newest->time));
    std::vector<const CalibrationEntry*> chosen;  // newest first
    for (const CalibrationEntry& entry : rows) {
        if (!IsFactoryStep(entry.calibration) && entry.time >= since &&
            entry.calibration.channel == newest->calibration.channel) {
            chosen.push_back(&entry);
        }
    }
    const CalibrationRow& last = newest->calibration;
    CalibrationRecord record;
    record.serial = instrument.serial;
    record.versionText = instrument.versionText;
    record.channel = last.channel;
    record.sensor = last.sensorType + " " + last.sensorSerial;
    record.analyte = last.analyte;
    if (!last.rangeLow.empty() || !last.rangeHigh.empty()) {
        record.range = last.rangeLow + " … " + last.rangeHigh + " " + last.units;
    }
    record.date = WorkstationTimeText(newest->time);
    record.tolerance = "±" + FormatSignificant(choice.tolerancePercent, kToleranceDigits);
    for (auto entry = chosen.rbegin(); entry != chosen.rend(); ++entry) {
        record.points.push_back(PointOf(**entry, choice.tolerancePercent));
    }
    record.gas = Newest(chosen, &CalibrationRow::gas);
    record.cylinder = Newest(chosen, &CalibrationRow::cylinder);
    record.cylinderExpires =
        ExpiresText(Newest(chosen, &CalibrationRow::cylinderExpires), newest->time);
    record.technician = Newest(chosen, &CalibrationRow::technician);
    const auto days = Newest(chosen, &CalibrationRow::maintenanceDays);
    record.nextDue =
        days ? DayText(newest->time + *days * kSecondsPerDay) : Text(StringId::kRecordUnknown);
    return record;
}

std::string CalibrationRecordCsv(const CalibrationRecord& record) {
    CsvText csv;
    const std::string title = Text(StringId::kRecordTitle);
    csv.AddLine({title});
    for (const auto& [name, value] : Fields(record)) {
        csv.AddLine({StringText(name), value});
    }
    const std::vector<std::string> header = StringTexts(kPointColumns);
    csv.AddLine(std::vector<std::string_view>(header.begin(), header.end()));
    for (const CalibrationRecordPoint& point : record.points) {
        const std::vector<std::string> texts = PointTexts(point);
        csv.AddLine(std::vector<std::string_view>(texts.begin(), texts.end()));
    }
    return csv.Text();
}

std::string CalibrationRecordHtml(const CalibrationRecord& record) {
    std::string html = "<html><body><h2>" + HtmlEscaped(Text(StringId::kRecordTitle)) +
                       "</h2><table cellspacing=\"0\" cellpadding=\"3\">";
    for (const auto& [name, value] : Fields(record)) {
        html += "<tr><td>" + HtmlEscaped(StringText(name)) + "</td><td><b>" + HtmlEscaped(value) +
                "</b></td></tr>";
    }
    html +=
        "</table><p></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
        "width=\"100%\"><tr>";
    for (const StringId column : kPointColumns) {
        html += "<th>" + HtmlEscaped(StringText(column)) + "</th>";
    }
    html += "</tr>";
    for (const CalibrationRecordPoint& point : record.points) {
        html += "<tr>";
        for (const std::string& text : PointTexts(point)) {
            html += "<td>" + HtmlEscaped(text) + "</td>";
        }
        html += "</tr>";
    }
    html += "</table><p></p><p>" + HtmlEscaped(Text(StringId::kRecordTechnician)) + ": " +
            HtmlEscaped(record.technician) + "</p><p>" +
            HtmlEscaped(Text(StringId::kRecordSignature)) +
            ": ______________________________</p></body></html>";
    return html;
}
