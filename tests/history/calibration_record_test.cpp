// The calibration record built from the history's rows, and its CSV and HTML.
#include "history/calibration_record.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

const InstrumentSeen kInstrument{"TM240017", "TM-2.01.05", 0x20105, ""};

// Noon of a local day, so that the day does not depend on the time zone.
int64_t Noon(int year, int month, int day) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    // With -1 mktime itself finds out whether summer time applies on that day; a fixed 0 would
    // move noon by an hour in zones that have it.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// A point on a CO sensor of 0..200 ppm, found at 41.0.
CalibrationEntry Entry(int64_t time, int32_t channel, std::string point, std::string value,
                       std::optional<std::string> asLeft, std::string result = "written") {
    CalibrationEntry entry;
    // Taken from the time, so a test that expects the id in a record number reads it from the
    // entry instead of writing it out.
    entry.id = time % 1000;
    entry.time = time;
    entry.serial = kInstrument.serial;
    CalibrationRow& row = entry.calibration;
    row.channel = channel;
    row.sensorType = "Elchem";
    row.sensorSerial = "23010101";
    row.point = std::move(point);
    row.value = std::move(value);
    row.result = std::move(result);
    row.asFound = "41.0";
    row.asFoundState = "stable";
    row.asLeft = std::move(asLeft);
    row.asLeftState = "stable";
    row.analyte = "CO";
    row.units = "ppm";
    row.rangeLow = "0";
    row.rangeHigh = "200";
    row.maintenanceDays = 180;
    return entry;
}

// A record that could not be built is reported as a failure and replaced by an empty one, so the
// caller can go on comparing without an exception from the empty optional.
CalibrationRecord RecordOf(const std::vector<CalibrationEntry>& rows, RecordChoice choice = {}) {
    const auto record = BuildCalibrationRecord(kInstrument, rows, choice);
    EXPECT_TRUE(record.has_value());
    return record.value_or(CalibrationRecord{});
}

TEST(CalibrationRecord, EachPointIsJudgedAsFoundAndAsLeftAgainstTheTolerance) {
    struct Case {
        const char* name;
        CalibrationEntry entry;
        std::string foundDeviation;
        std::string foundVerdict;
        std::string deviation;
        std::string verdict;
        std::string conclusion;
    };
    const int64_t t = Noon(2026, 3, 10);
    auto notSettled = Entry(t, 1, "C2", "50", "50.2");
    // 50.2 is only 0.1 % off, yet a reading that never settled is judged out of tolerance whatever
    // its deviation.
    notSettled.calibration.asLeftState = "not-settled";
    // No reading after the calibration means no deviation to show, and the conclusion names the
    // point as still waiting rather than as out.
    auto waiting = Entry(t, 1, "C2", "50", std::nullopt);
    waiting.calibration.asLeftState = kWaitingState;
    auto foundClose = Entry(t, 1, "C2", "42", "42.5");
    const Case cases[] = {
        // 41 against 50 on a range of 200 is -4.5 %; 52 is +1 %.
        {"both within", Entry(t, 1, "C2", "50", "52"), "-4,50", "в допуске", "+1,00", "в допуске",
         "годен"},
        {"exactly the tolerance", Entry(t, 1, "C2", "50", "40"), "-4,50", "в допуске", "-5,00",
         "в допуске", "годен"},
        // Found 27 off at 68: out, and the point brought it back.
        {"found out, adjusted", Entry(t, 1, "C2", "68", "68.3"), "-13,50",
         "вне допуска, отрегулирован", "+0,15", "в допуске", "годен"},
        {"left out", Entry(t, 1, "C2", "50", "39.8"), "-4,50", "в допуске", "-5,10", "вне допуска",
         "не годен: вне допуска после калибровки в точке C2"},
        {"refused", Entry(t, 1, "C2", "68", "41", "failed"), "-13,50", "вне допуска", "-13,50",
         "датчик отказал", "не годен: датчик отказал в точке C2"},
        {"never settled", notSettled, "-4,50", "в допуске", "+0,10", "вне допуска",
         "не годен: вне допуска после калибровки в точке C2"},
        {"waiting", waiting, "-4,50", "в допуске", "", "ожидает показаний после калибровки",
         "не годен: ожидает показаний после калибровки точка C2"},
        {"close", foundClose, "-0,50", "в допуске", "+0,25", "в допуске", "годен"},
        {"not a concentration", Entry(t, 1, "R0", "20", "20"), "", "", "", "",
         "не годен: нет точки концентрации с показаниями после калибровки"},
    };
    // Each entry gets a record of its own, so the conclusion speaks for that one point and no
    // other row can influence it.
    for (const Case& c : cases) {
        const CalibrationRecord record = RecordOf({c.entry});
        ASSERT_EQ(record.points.size(), 1U) << c.name;
        const CalibrationRecordPoint& p = record.points[0];
        EXPECT_EQ(p.foundDeviation, c.foundDeviation) << c.name;
        EXPECT_EQ(p.foundVerdict, c.foundVerdict) << c.name;
        EXPECT_EQ(p.deviation, c.deviation) << c.name;
        EXPECT_EQ(p.verdict, c.verdict) << c.name;
        EXPECT_EQ(record.conclusion, c.conclusion) << c.name;
    }
}

// Two technicians with two cylinders: each point names its own, and a point with an expired
// cylinder the engineer confirmed keeps the record from "годен" while the other points stay
// as they were.
TEST(CalibrationRecord, EachPointKeepsItsOwnReference) {
    const int64_t day = Noon(2026, 3, 10);
    auto c1 = Entry(day, 1, "C1", "0", "0.1");
    c1.calibration.gas = "N2";
    c1.calibration.gasConcentration = "0";
    c1.calibration.gasUnits = "ppm";
    c1.calibration.cylinder = "Z-0042";
    c1.calibration.certificate = "П-17";
    // Twelve hours before noon is the start of the local day, the same form in which ExpiryDay
    // returns a typed date.
    c1.calibration.cylinderExpires = Noon(2027, 1, 1) - 12 * 3600;
    c1.calibration.technician = "Иванов И.И.";
    c1.calibration.chamberTemperature = "22.5";
    c1.calibration.chamberHumidity = "45";
    auto c2 = Entry(day + 600, 1, "C2", "50", "50.4");
    c2.calibration.gas = "630-08-0";
    c2.calibration.gasConcentration = "50.5";
    c2.calibration.gasUnits = "ppm";
    c2.calibration.cylinder = "X-4";
    c2.calibration.certificate = "П-99";
    c2.calibration.cylinderExpires = Noon(2026, 3, 9) - 12 * 3600;  // the day before
    c2.calibration.technician = "Петров П.П.";
    c2.calibration.referenceWarnings = "срок годности баллона истек";
    // This row and the next two must stay out of the record of channel 1: another channel, another
    // day, and an action that is no calibration point.
    const auto otherChannel = Entry(day + 60, 2, "C2", "50", "50");
    const auto dayBefore = Entry(day - 86400, 1, "C2", "50", "30");
    // The newest row of all. The record number expected below still ends in the id of c2, so a
    // factory save does not become the record's last point.
    const auto factory = Entry(day + 700, 1, "factory-save", "", std::nullopt);
    // Newest first, the order in which the history store lists its rows; the record has to turn
    // its points round to oldest first.
    const std::vector<CalibrationEntry> rows = {factory, c2, otherChannel, c1, dayBefore};

    const CalibrationRecord record = RecordOf(rows);
    // The number joins the serial, the local day and the id of the last point in the record.
    EXPECT_EQ(record.number, "TM240017-20260310-" + std::to_string(c2.id));
    EXPECT_EQ(record.model, "Тарвик-М");
    EXPECT_EQ(record.channel, 1);
    EXPECT_EQ(record.maintenance, "180 дн.");
    // 180 days after 10 March 2026: 21 days to the end of March, 153 to the end of August, and 6
    // more.
    EXPECT_EQ(record.nextDue, "06.09.2026");
    EXPECT_EQ(record.conclusion, "не годен: подтверждены предупреждения об эталоне в точке C2");
    ASSERT_EQ(record.points.size(), 2U);  // oldest first, the day before left out
    const CalibrationRecordPoint& zero = record.points[0];
    EXPECT_EQ(zero.row, "1");
    EXPECT_EQ(zero.channel, "1");
    EXPECT_EQ(zero.sensor, "Elchem 23010101");
    EXPECT_EQ(zero.analyte, "CO, ppm, 0 … 200");
    EXPECT_EQ(zero.gas, "N2 0 ppm (не проверен)");
    EXPECT_EQ(zero.cylinder, "Z-0042");
    EXPECT_EQ(zero.certificate, "П-17");
    EXPECT_EQ(zero.expires, "01.01.2027");
    EXPECT_EQ(zero.technician, "Иванов И.И.");
    EXPECT_EQ(zero.chamber, "22,5 °C, 45 %");
    EXPECT_EQ(zero.warnings, "");
    // Stored numbers have a decimal point and the record shows a comma; the digits stay as they
    // were recorded.
    EXPECT_EQ(zero.asLeft, "0,1");
    const CalibrationRecordPoint& span = record.points[1];
    EXPECT_EQ(span.gas, "630-08-0 50,5 ppm");
    EXPECT_EQ(span.cylinder, "X-4");
    EXPECT_EQ(span.expires, "09.03.2026 (срок годности истек)");
    EXPECT_EQ(span.technician, "Петров П.П.");
    EXPECT_EQ(span.warnings, "срок годности баллона истек");
    EXPECT_EQ(span.chamber, "");
    // 50.4 at point 50 is +0,20 %, so the point itself passes; it is the confirmed warning that
    // decides the conclusion.
    EXPECT_EQ(span.verdict, "в допуске");

    // The same rows with channel 2 chosen: its single point has no reference warning, so the
    // warning on channel 1 does not reach this record.
    const CalibrationRecord second = RecordOf(rows, {2, std::nullopt});
    EXPECT_EQ(second.points.size(), 1U);
    EXPECT_EQ(second.conclusion, "годен");
    // The start lies a minute before the row of the day before, so that row joins c1 and c2.
    // Channel 2 still stays out, which makes three points and not four.
    EXPECT_EQ(RecordOf(rows, {std::nullopt, day - 86400 - 60}).points.size(), 3U);
    // A channel without any calibration row gives no record at all, not an empty one.
    EXPECT_FALSE(BuildCalibrationRecord(kInstrument, rows, {3, std::nullopt}).has_value());
}

// Zero and absent are different answers: a period of 0 was read and means that none is set, while
// a missing one is not known. Neither may yield a date. 30 days after 10 March is 9 April.
TEST(CalibrationRecord, AMaintenancePeriodOfZeroSetsNoNextDate) {
    struct Case {
        std::optional<int64_t> days;
        const char* maintenance;
        const char* nextDue;
    };
    for (const Case& c :
         {Case{0, "не задан", "не задан"}, Case{std::nullopt, "не известно", "не известно"},
          Case{30, "30 дн.", "09.04.2026"}}) {
        auto entry = Entry(Noon(2026, 3, 10), 1, "C2", "50", "50");
        entry.calibration.maintenanceDays = c.days;
        const CalibrationRecord record = RecordOf({entry});
        EXPECT_EQ(record.maintenance, c.maintenance);
        EXPECT_EQ(record.nextDue, c.nextDue);
    }
}

TEST(CalibrationRecord, AnExpiryIsTheLocalDayTyped) {
    EXPECT_EQ(ExpiryDay("10.03.2026"), Noon(2026, 3, 10) - 12 * 3600);
    // mktime alone would turn 31 February into 3 March, so a day that does not exist has to be
    // refused, as are a month of one digit, another order of the parts and empty text.
    for (const char* text : {"31.02.2026", "10.3.2026", "2026-03-10", ""}) {
        EXPECT_FALSE(ExpiryDay(text).has_value()) << text;
    }
}

TEST(CalibrationRecord, CsvHoldsEveryFieldWithCommasAndHtmlEscapesText) {
    auto entry = Entry(Noon(2026, 3, 10), 1, "C2", "50", "52");
    // Holds the field separator, quotes and angle brackets at once, so one value tests the quoting
    // of the CSV and the escaping of the HTML.
    entry.calibration.cylinder = "A<1>;\"2\"";
    entry.calibration.certificate = "П-5";
    entry.calibration.technician = "Петров";
    // The third choice narrows the tolerance to 0.5 %. The point that passes by default with 52 at
    // 50, +1,00 %, is now out both as found and as left.
    const CalibrationRecord record = RecordOf({entry}, {std::nullopt, std::nullopt, 0.5});
    const std::string csv = CalibrationRecordCsv(record);
    // Fields are parted by semicolons, since numbers carry a decimal comma. A value that contains
    // a semicolon or a quote is put in quotes and its own quotes are doubled; angle brackets stay
    // as they are here. Lines end in CR LF.
    for (const std::string& line :
         {"Протокол №;TM240017-20260310-" + std::to_string(entry.id) + "\r\n",
          std::string("Модель прибора;Тарвик-М\r\n"),
          std::string("Прибор, заводской номер;TM240017\r\n"),
          std::string("Допуск, % диапазона;±0,5\r\n"),
          std::string("Заключение;не годен: вне допуска после калибровки в точке C2\r\n"),
          std::string(";\"A<1>;\"\"2\"\"\";П-5;;Петров;;C2;50;41,0;-4,50;вне допуска, "
                      "отрегулирован;52;+1,00;вне допуска;\r\n"),
          std::string("Калибровку выполнил;\r\n")}) {
        EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;
    }
    const std::string html = CalibrationRecordHtml(record);
    EXPECT_NE(html.find("A&lt;1&gt;;&quot;2&quot;"), std::string::npos);
    // Finding the escaped text is not enough: the raw value must not turn up in any other place of
    // the page either.
    EXPECT_EQ(html.find("A<1>"), std::string::npos);
}

}  // namespace
