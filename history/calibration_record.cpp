/*
 * Turns history rows into a calibration record of finished texts, then writes that record as CSV
 * or HTML. BuildCalibrationRecord expects its rows newest first: the first row that fits the
 * choice settles the channel and, by default, the day, and the rows chosen from there are turned
 * round into points, oldest first. The verdict on a reading as left and the overall conclusion
 * both rest on DeviationPercent and LeftWithin, so the table and the conclusion cannot disagree on
 * a tolerance. Both writers read only the finished record and share the same field and column
 * lists, so a change to a list reaches both outputs.
 */
#include "history/calibration_record.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "domain/csv_text.h"
#include "domain/date_time.h"
#include "history/history_texts.h"
#include "history/reference_gas.h"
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

// Such rows stay out of a record altogether: they are neither taken as the newest calibration nor
// listed as points.
bool IsFactoryStep(const CalibrationRow& row) {
    return row.point.starts_with("factory-");
}

// Only these points are judged against the tolerance. Others are listed without deviations and can
// fail the record only by a refusal or a warning.
bool IsConcentrationPoint(const CalibrationRow& row) {
    return row.point == "C1" || row.point == "C2";
}

// Any other result, an empty one included, counts as a refusal.
bool Accepted(const CalibrationRow& row) {
    return row.result == "written";
}

// A number as the users read it: the decimal comma of their locale.
std::string Comma(std::string number) {
    // Replaces every point in the text, so it is meant for single numbers, not dates: "12.50"
    // becomes "12,50".
    std::ranges::replace(number, '.', ',');
    return number;
}

// The local day of a workstation time, "DD.MM.YYYY".
std::string DayText(int64_t seconds) {
    // Relies on the time text opening with the ten characters of the date; CompactDay cuts the
    // same text by position.
    return WorkstationTimeText(seconds).substr(0, 10);
}

int64_t DayStartOf(int64_t seconds) {
    auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Lets mktime work out whether summer time held at midnight. On a day when the clocks change,
    // the flag of the given time may be wrong for the day's start and would shift it by an hour.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// "YYYYMMDD" of a local day.
std::string CompactDay(int64_t seconds) {
    const std::string day = DayText(seconds);
    // "05.03.2024" becomes "20240305", which sorts by date as plain text.
    return day.substr(6, 4) + day.substr(3, 2) + day.substr(0, 2);
}

// Gives "+1,50" for 1.5; a negative number brings its own minus and zero gets no sign. The sign is
// chosen before rounding, so a tiny positive deviation still shows a plus. No value gives an empty
// text.
std::string Signed(std::optional<double> value) {
    if (!value) {
        return {};
    }
    std::string text = *value > 0 ? "+" : "";
    text += FormatFixed(*value, kDeviationDecimals);
    return Comma(text);
}

// The waiting state wins over any value, and a missing value gives an empty cell whatever other
// state is set. The two doubtful states add a note after the number; any other state shows the
// number alone.
std::string ReadingText(const std::optional<std::string>& value, const std::string& state) {
    if (state == kWaitingState) {
        return Text(StringId::kRecordWaiting);
    }
    if (!value) {
        return {};
    }
    const std::string number = Comma(*value);
    if (state == "not-settled") {
        return number + " (" + Text(StringId::kRecordNotSettled) + ")";
    }
    if (state == "unstable") {
        return number + " (" + Text(StringId::kStabilityUnstable) + ")";
    }
    return number;
}

// The limit itself passes: with a tolerance of 5, both 5 and -5 are within. A missing deviation is
// never within, so callers that want an empty verdict must test for it first.
bool Within(std::optional<double> deviation, double tolerance) {
    return deviation && std::abs(*deviation) <= tolerance;
}

// As found: within the tolerance, or out of it and then adjusted by the point the sensor took.
std::string FoundVerdict(const CalibrationRow& row, std::optional<double> deviation,
                         double tolerance) {
    if (!deviation) {
        return {};
    }
    if (Within(deviation, tolerance)) {
        return Text(StringId::kRecordInTolerance);
    }
    return Text(Accepted(row) ? StringId::kRecordOutAdjusted : StringId::kRecordOutOfTolerance);
}

// A refusal fails whatever was read; a reading as left that never settled fails too, since it
// shows nothing the sensor will keep.
bool LeftWithin(const CalibrationRow& row, std::optional<double> deviation, double tolerance) {
    // Of the states, only "not-settled" fails here; an "unstable" reading is still judged by its
    // number, though ReadingText marks it.
    return Accepted(row) && row.asLeftState != "not-settled" && Within(deviation, tolerance);
}

std::string LeftVerdict(const CalibrationRow& row, std::optional<double> deviation,
                        double tolerance) {
    // The order matters: a refusal is final even if a reading is still awaited, and a waiting row
    // must be caught before the missing deviation would leave its verdict empty.
    if (!Accepted(row)) {
        return Text(StringId::kRecordRefused);
    }
    if (row.asLeftState == kWaitingState) {
        return Text(StringId::kRecordWaiting);
    }
    if (!deviation) {
        return {};
    }
    return Text(LeftWithin(row, deviation, tolerance) ? StringId::kRecordInTolerance
                                                      : StringId::kRecordOutOfTolerance);
}

// Judges expiry at the time of the calibration, not at the time of printing, so the same rows give
// the same note whenever the record is built.
std::string ExpiresText(std::optional<int64_t> expires, int64_t calibrated) {
    if (!expires) {
        return {};
    }
    std::string text = DayText(*expires);
    // A cylinder is good through its expiry day.
    if (*expires + kSecondsPerDay <= calibrated) {
        // With an expiry stored as 10 March 00:00, a calibration at 15:00 that day gets no note;
        // one from 86400 seconds after the stored time does.
        text += " (" + Text(StringId::kRecordExpired) + ")";
    }
    return text;
}

// The cylinder's gas; a gas that names no known analyte is marked unchecked. Rows of earlier
// versions hold the whole text in the gas.
std::string GasText(const CalibrationRow& row) {
    std::string text = row.gas;
    // Joins the parts that are present with single spaces: "CO", "50.0" and "ppm" give "CO 50,0
    // ppm". The gas itself is not passed through Comma, so points in its text stay.
    for (const std::string& part : {Comma(row.gasConcentration), row.gasUnits}) {
        if (!part.empty()) {
            text += (text.empty() ? "" : " ") + part;
        }
    }
    // Without a separate concentration the gas may be a whole description and not a bare name to
    // look up, so it gets no note.
    if (!row.gasConcentration.empty() && !row.gas.empty() && !NamedAnalyte(row.gas)) {
        text += " (" + Text(StringId::kRecordUnchecked) + ")";
    }
    return text;
}

// Gives for example "CO, ppm, 0 … 100". One known end of the range is enough to print it, with the
// other side left blank.
std::string AnalyteText(const CalibrationRow& row) {
    std::string text = row.analyte;
    if (!row.units.empty()) {
        text += (text.empty() ? "" : ", ") + row.units;
    }
    if (!row.rangeLow.empty() || !row.rangeHigh.empty()) {
        text += (text.empty() ? "" : ", ") + Comma(row.rangeLow) + " … " + Comma(row.rangeHigh);
    }
    return text;
}

// Either value may be missing; humidity alone gives "45 %" with no leading comma.
std::string ChamberText(const CalibrationRow& row) {
    std::string text;
    if (row.chamberTemperature) {
        text = Comma(*row.chamberTemperature) + " °C";
    }
    if (row.chamberHumidity) {
        text += (text.empty() ? "" : ", ") + Comma(*row.chamberHumidity) + " %";
    }
    return text;
}

CalibrationRecordPoint PointOf(const CalibrationEntry& entry, size_t index, double tolerance) {
    const CalibrationRow& row = entry.calibration;
    std::optional<double> found;
    std::optional<double> left;
    // Other points keep both deviations empty, which leaves their found verdict blank as well.
    // Their verdict as left can still say refused or waiting, since LeftVerdict tests those first.
    if (IsConcentrationPoint(row)) {
        found = DeviationPercent(row, row.asFound);
        left = DeviationPercent(row);
    }
    std::string warnings = row.referenceWarnings;
    // Stored warnings are parted by line breaks; semicolons keep them on one line within a table
    // cell.
    std::ranges::replace(warnings, '\n', ';');
    // Designated initialisers must follow the order of the members in CalibrationRecordPoint, so
    // moving a member there means moving its line here.
    return {.row = std::to_string(index + 1),
            .time = WorkstationTimeText(entry.time),
            .channel = std::to_string(row.channel),
            .sensor = row.sensorType + " " + row.sensorSerial,
            .analyte = AnalyteText(row),
            .point = row.point,
            .gas = GasText(row),
            .cylinder = row.cylinder,
            .certificate = row.certificate,
            .expires = ExpiresText(row.cylinderExpires, entry.time),
            .technician = row.technician,
            .chamber = ChamberText(row),
            .warnings = warnings,
            .reference = Comma(row.value),
            .asFound = ReadingText(row.asFound, row.asFoundState),
            .foundDeviation = Signed(found),
            .foundVerdict = FoundVerdict(row, found, tolerance),
            .asLeft = ReadingText(row.asLeft, row.asLeftState),
            .deviation = Signed(left),
            .verdict = LeftVerdict(row, left, tolerance)};
}

// Why a point keeps the record from "годен"; nothing when it does not.
std::optional<StringId> ReasonOf(const CalibrationRow& row, double tolerance) {
    // A row gives only its first reason, in this order: a refused point that also had warnings is
    // listed as refused only.
    if (!Accepted(row)) {
        return StringId::kRecordReasonRefused;
    }
    if (!row.referenceWarnings.empty()) {
        return StringId::kRecordReasonWarnings;
    }
    // The tests below need a reading as left, which is asked only of concentration points.
    if (!IsConcentrationPoint(row)) {
        return std::nullopt;
    }
    if (row.asLeftState == kWaitingState) {
        return StringId::kRecordReasonWaiting;
    }
    const auto left = DeviationPercent(row);
    if (!left) {
        return StringId::kRecordReasonNoLeft;
    }
    // This reason also covers a reading that never settled, even when its number lies within the
    // tolerance, because LeftWithin rejects it.
    return LeftWithin(row, left, tolerance) ? std::nullopt
                                            : std::optional(StringId::kRecordReasonOut);
}

// "годен" only when every concentration point is within the tolerance as left and no warning
// about a reference was overridden; else "не годен" and each reason with its points.
std::string Conclusion(std::span<const CalibrationEntry* const> chosen, double tolerance) {
    // One entry for each reason, with the names of its points, in the order first met. The rows
    // come newest first, so the newest row's reason leads.
    std::vector<std::pair<StringId, std::string>> reasons;
    bool judged = false;
    for (const CalibrationEntry* entry : chosen) {
        const CalibrationRow& row = entry->calibration;
        // Set once some concentration point has a deviation as left. Without it, a record holding
        // only other points would have no reason against it and would pass with nothing measured.
        judged = judged || (IsConcentrationPoint(row) && DeviationPercent(row).has_value());
        const auto reason = ReasonOf(row, tolerance);
        if (!reason) {
            continue;
        }
        auto same = std::ranges::find(reasons, *reason, &std::pair<StringId, std::string>::first);
        if (same == reasons.end()) {
            // Every chosen row counts, repeats included: a refused C1 keeps the record from
            // passing even when a later C1 was accepted.
            reasons.emplace_back(*reason, row.point);
        } else if (same->second.find(row.point) == std::string::npos) {
            // A point's name is added once for a reason, so two refused rows for C1 and one for C2
            // still name each point once.
            same->second += ", " + row.point;
        }
    }
    if (reasons.empty() && judged) {
        return Text(StringId::kRecordPass);
    }
    std::string text = Text(StringId::kRecordFail) + ": ";
    // Reached when nothing spoke against the points but none could be judged either; the text then
    // says so in place of a list.
    if (reasons.empty()) {
        return text + Text(StringId::kRecordReasonNothing);
    }
    for (size_t i = 0; i < reasons.size(); ++i) {
        // Reasons are parted by semicolons and the points within a reason by commas.
        text += (i == 0 ? "" : "; ") + Text(reasons[i].first) + " " + reasons[i].second;
    }
    return text;
}

// The record's fields in the order they are printed.
std::vector<std::pair<StringId, std::string>> Fields(const CalibrationRecord& r) {
    // Both writers walk this list, so the labels and their order stay the same in CSV and HTML.
    // The channel is not here, as each point carries its own.
    return {{StringId::kRecordNumber, r.number},
            {StringId::kRecordModel, r.model},
            {StringId::kRecordInstrument, r.serial},
            {StringId::kRecordVersion, r.versionText},
            {StringId::kRecordDate, r.date},
            {StringId::kRecordTolerance, r.tolerance},
            {StringId::kRecordMaintenance, r.maintenance},
            {StringId::kRecordNextDue, r.nextDue},
            {StringId::kRecordConclusion, r.conclusion}};
}

using Column = std::pair<StringId, std::string CalibrationRecordPoint::*>;

// The first table: each point's channel, sensor and reference.
constexpr Column kReferenceColumns[] = {
    {StringId::kRecordRow, &CalibrationRecordPoint::row},
    {StringId::kRecordTime, &CalibrationRecordPoint::time},
    {StringId::kRecordChannel, &CalibrationRecordPoint::channel},
    {StringId::kRecordSensor, &CalibrationRecordPoint::sensor},
    {StringId::kRecordAnalyte, &CalibrationRecordPoint::analyte},
    {StringId::kRecordGas, &CalibrationRecordPoint::gas},
    {StringId::kRecordCylinder, &CalibrationRecordPoint::cylinder},
    {StringId::kRecordCertificate, &CalibrationRecordPoint::certificate},
    {StringId::kRecordExpires, &CalibrationRecordPoint::expires},
    {StringId::kRecordTechnician, &CalibrationRecordPoint::technician},
    {StringId::kRecordChamber, &CalibrationRecordPoint::chamber},
};

// The second table: what each point gave.
constexpr Column kResultColumns[] = {
    {StringId::kRecordRow, &CalibrationRecordPoint::row},
    {StringId::kRecordPoint, &CalibrationRecordPoint::point},
    {StringId::kRecordReference, &CalibrationRecordPoint::reference},
    {StringId::kRecordAsFound, &CalibrationRecordPoint::asFound},
    {StringId::kRecordFoundDeviation, &CalibrationRecordPoint::foundDeviation},
    {StringId::kRecordFoundVerdict, &CalibrationRecordPoint::foundVerdict},
    {StringId::kRecordAsLeft, &CalibrationRecordPoint::asLeft},
    {StringId::kRecordDeviation, &CalibrationRecordPoint::deviation},
    {StringId::kRecordLeftVerdict, &CalibrationRecordPoint::verdict},
    {StringId::kRecordWarnings, &CalibrationRecordPoint::warnings},
};

constexpr StringId kSignatures[] = {StringId::kRecordCalibratedBy, StringId::kRecordCheckedBy};

// Builds one table from a column list: each entry pairs a heading with a pointer to a member of
// the point, so the same loop serves both tables.
std::string HtmlTable(const CalibrationRecord& record, StringId title,
                      std::span<const Column> columns) {
    std::string html = "<h3>" + HtmlEscaped(Text(title)) +
                       "</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                       "width=\"100%\" style=\"font-size: 8pt\"><thead><tr>";
    for (const auto& [name, field] : columns) {
        html += "<th style=\"font-weight: normal; background-color: #e8e8e8\">" +
                HtmlEscaped(StringText(name)) + "</th>";
    }
    // Keeping the headings in a thead lets a paged layout repeat them when the table runs over to
    // another page.
    html += "</tr></thead>";
    for (const CalibrationRecordPoint& point : record.points) {
        html += "<tr>";
        for (const auto& [name, field] : columns) {
            // Cells hold stored texts such as gas and technician, so each is escaped; a "<" or "&"
            // in one would otherwise be read as markup.
            html += "<td>" + HtmlEscaped(point.*field) + "</td>";
        }
        html += "</tr>";
    }
    return html + "</table>";
}

}  // namespace

std::optional<int64_t> ExpiryDay(std::string_view text) {
    const auto day = ParseInstrumentDate(text);  // the calendar day, by UTC rules
    if (!day) {
        return std::nullopt;
    }
    auto utc = static_cast<std::time_t>(*day);
    std::tm calendar{};
    // Takes the UTC time apart into its calendar day and lets mktime read the same day as local.
    // On a workstation at UTC+3, "10.03.2025" becomes 9 March 21:00 UTC, which is local midnight
    // of the 10th. Used unchanged, the UTC time would show as the day before in zones west of
    // Greenwich.
    gmtime_r(&utc, &calendar);
    calendar.tm_isdst = -1;
    return std::mktime(&calendar);
}

std::optional<double> DeviationPercent(const CalibrationRow& row,
                                       const std::optional<std::string>& reading) {
    const auto reference = WholeDecimalText(row.value);
    const auto read = reading ? WholeDecimalText(*reading) : std::nullopt;
    const auto low = WholeDecimalText(row.rangeLow);
    const auto high = WholeDecimalText(row.rangeHigh);
    // The negated comparison turns away an equal or reversed range, and one that is not a number,
    // so the divisor below is above zero.
    if (!reference || !read || !low || !high || !(*high > *low)) {
        return std::nullopt;
    }
    // The share is of the range, not of the reference: a reading of 52 against 50 is +2 % on a
    // range of 0 to 100 and +1 % on 0 to 200.
    return (*read - *reference) / (*high - *low) * kPercent;
}

std::optional<double> DeviationPercent(const CalibrationRow& row) {
    return DeviationPercent(row, row.asLeft);
}

std::optional<CalibrationRecord> BuildCalibrationRecord(const InstrumentSeen& instrument,
                                                        std::span<const CalibrationEntry> rows,
                                                        const RecordChoice& choice) {
    // The first match is the newest only because the rows come newest first; in another order the
    // channel, day and date of the record would be taken from the wrong row.
    const auto newest = std::ranges::find_if(rows, [&](const CalibrationEntry& entry) {
        return !IsFactoryStep(entry.calibration) &&
               (!choice.channel || entry.calibration.channel == *choice.channel);
    });
    if (newest == rows.end()) {
        return std::nullopt;
    }
    // With no start given, the record covers the newest calibration's local day, from midnight on.
    const int64_t since = choice.since.value_or(DayStartOf(newest->time));
    std::vector<const CalibrationEntry*> chosen;  // newest first
    for (const CalibrationEntry& entry : rows) {
        // The channel is compared with the newest row's, which equals the chosen one when a
        // channel was given, so a record never mixes channels.
        if (!IsFactoryStep(entry.calibration) && entry.time >= since &&
            entry.calibration.channel == newest->calibration.channel) {
            chosen.push_back(&entry);
        }
    }
    const double tolerance = choice.tolerancePercent;
    CalibrationRecord record;
    // The newest row's number is unique in its history file; a row still waiting has none.
    const auto stored = std::ranges::max(chosen, {}, &CalibrationEntry::id);
    // The number takes the largest id among the chosen rows, not the newest row's own: serial
    // 12345, 5 March 2024 and id 17 give "12345-20240305-17".
    record.number =
        instrument.serial + "-" + CompactDay(newest->time) + "-" + std::to_string(stored->id);
    record.model = Text(StringId::kRecordModelName);
    record.serial = instrument.serial;
    record.versionText = instrument.versionText;
    record.channel = newest->calibration.channel;
    record.date = WorkstationTimeText(newest->time);
    record.tolerance = "±" + Comma(FormatSignificant(tolerance, kToleranceDigits));
    // Walks backwards to put the oldest point first. The count of points already added serves as
    // the index, so the first gets 0 and is shown as row 1.
    for (auto entry = chosen.rbegin(); entry != chosen.rend(); ++entry) {
        record.points.push_back(PointOf(**entry, record.points.size(), tolerance));
    }
    std::optional<int64_t> days;
    for (const CalibrationEntry* entry : chosen) {
        // Keeps the first period found, which is the newest row's; older rows only fill in when
        // newer ones hold none.
        days = days ? days : entry->calibration.maintenanceDays;
    }
    // No row holding a period is told apart from a stored zero: the first is shown as unknown, the
    // second as not set.
    if (!days) {
        record.maintenance = Text(StringId::kRecordUnknown);
        record.nextDue = Text(StringId::kRecordUnknown);
    } else if (*days == 0) {
        // No period set: nothing falls due.
        record.maintenance = Text(StringId::kRecordNotSet);
        record.nextDue = Text(StringId::kRecordNotSet);
    } else {
        record.maintenance = FillText(StringId::kRecordDays, {*days});
        // Counted from the newest calibration: 90 days after noon on 1 March 2025 is 30 May 2025.
        record.nextDue = DayText(newest->time + *days * kSecondsPerDay);
    }
    record.conclusion = Conclusion(chosen, tolerance);
    return record;
}

std::string CalibrationRecordCsv(const CalibrationRecord& record) {
    CsvText csv;
    const std::string title = Text(StringId::kRecordTitle);
    csv.AddLine({title});
    for (const auto& [name, value] : Fields(record)) {
        csv.AddLine({StringText(name), value});
    }
    std::vector<std::string> header;
    for (const auto& [name, field] : kReferenceColumns) {
        header.emplace_back(StringText(name));
    }
    // The CSV puts both tables on one line per point, so the second table's row number is skipped
    // as a repeat. That leaves 11 + 9 = 20 columns, and the loop over the points must skip the
    // same one to stay under its headings.
    for (const auto& [name, field] : std::span(kResultColumns).subspan(1)) {
        header.emplace_back(StringText(name));
    }
    // The views point into header, which must stay unchanged until the line is added.
    csv.AddLine(std::vector<std::string_view>(header.begin(), header.end()));
    for (const CalibrationRecordPoint& point : record.points) {
        // Views into the point's own strings, which the record keeps alive, so no text is copied
        // here.
        std::vector<std::string_view> texts;
        for (const auto& [name, field] : kReferenceColumns) {
            texts.emplace_back(point.*field);
        }
        for (const auto& [name, field] : std::span(kResultColumns).subspan(1)) {
            texts.emplace_back(point.*field);
        }
        csv.AddLine(texts);
    }
    for (const StringId signature : kSignatures) {
        // The empty second cell leaves room for the signature.
        csv.AddLine({StringText(signature), ""});
    }
    return csv.Text();
}

std::string CalibrationRecordHtml(const CalibrationRecord& record) {
    // The heading of the row-number column is used again here, in front of the record's number.
    const std::string title =
        Text(StringId::kRecordTitle) + " " + Text(StringId::kRecordRow) + " " + record.number;
    std::string html = "<html><body><h2>" + HtmlEscaped(title) +
                       "</h2><table cellspacing=\"0\" cellpadding=\"2\">";
    for (const auto& [name, value] : Fields(record)) {
        html += "<tr><td>" + HtmlEscaped(StringText(name)) + "</td><td><b>" + HtmlEscaped(value) +
                "</b></td></tr>";
    }
    // Unlike the CSV, both tables keep the row number, by which a reader matches a point's
    // reference with its results.
    html += "</table>" + HtmlTable(record, StringId::kRecordReferences, kReferenceColumns) +
            HtmlTable(record, StringId::kRecordResults, kResultColumns) + "<p></p>";
    for (const StringId signature : kSignatures) {
        html += "<p>" + HtmlEscaped(Text(signature)) + ": " +
                HtmlEscaped(Text(StringId::kRecordSignatureLine)) + "</p>";
    }
    return html + "</body></html>";
}
