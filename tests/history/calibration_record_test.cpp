// The calibration record built from the history's rows, and its CSV.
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
    local.tm_isdst = -1;
    return std::mktime(&local);
}

CalibrationEntry Entry(int64_t time, int32_t channel, std::string point, std::string value,
                       std::optional<std::string> asLeft, std::string result = "written") {
    CalibrationEntry entry;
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
    return entry;
}

TEST(CalibrationRecord, EachPointIsJudgedByItsDeviationInPercentOfRange) {
    struct Case {
        const char* name;
        CalibrationEntry entry;
        std::string deviation;
        std::string verdict;
    };
    const int64_t t = Noon(2026, 3, 10);
    auto notSettled = Entry(t, 1, "C2", "50", "50.2");
    notSettled.calibration.asLeftState = "not-settled";
    const Case cases[] = {
        // 52 against 50 on a range of 200 is +1 %.
        {"within", Entry(t, 1, "C2", "50", "52"), "+1.00", "годен"},
        {"exactly the tolerance", Entry(t, 1, "C2", "50", "40"), "-5.00", "годен"},
        {"beyond", Entry(t, 1, "C2", "50", "39.8"), "-5.10", "не годен"},
        {"refused", Entry(t, 1, "C2", "50", "41", "failed"), "-4.50", "датчик отказал"},
        {"never settled", notSettled, "+0.10", "не годен"},
        {"no reading as left", Entry(t, 1, "C1", "0", std::nullopt), "", ""},
        {"not a concentration", Entry(t, 1, "temperature", "20", "20"), "", ""},
    };
    for (const Case& c : cases) {
        const std::vector<CalibrationEntry> rows = {c.entry};
        const auto record = BuildCalibrationRecord(kInstrument, rows, {});
        ASSERT_TRUE(record.has_value()) << c.name;
        ASSERT_EQ(record->points.size(), 1U) << c.name;
        EXPECT_EQ(record->points[0].deviation, c.deviation) << c.name;
        EXPECT_EQ(record->points[0].verdict, c.verdict) << c.name;
    }
}

TEST(CalibrationRecord, HoldsTheNewestChannelsDayWithGasCylinderAndNextDue) {
    const int64_t day = Noon(2026, 3, 10);
    auto c1 = Entry(day, 1, "C1", "0", "0.1");
    auto c2 = Entry(day + 600, 1, "C2", "50", "50.4");
    c2.calibration.gas = "CO 50 ppm";
    c2.calibration.cylinder = "Б-1234";
    c2.calibration.cylinderExpires = Noon(2026, 3, 9) - 12 * 3600;  // the day before
    c2.calibration.technician = "Иванов";
    c2.calibration.maintenanceDays = 180;
    c2.calibration.asLeftState = "not-settled";
    const auto otherChannel = Entry(day + 60, 2, "C2", "50", "50");
    const auto dayBefore = Entry(day - 86400, 1, "C2", "50", "30");
    const auto factory = Entry(day + 700, 1, "factory-save", "", std::nullopt);
    const std::vector<CalibrationEntry> rows = {factory, c2, otherChannel, c1, dayBefore};

    const auto record = BuildCalibrationRecord(kInstrument, rows, {});
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->serial, "TM240017");
    EXPECT_EQ(record->versionText, "TM-2.01.05");
    EXPECT_EQ(record->channel, 1);
    EXPECT_EQ(record->sensor, "Elchem 23010101");
    EXPECT_EQ(record->range, "0 … 200 ppm");
    ASSERT_EQ(record->points.size(), 2U);  // oldest first, the day before left out
    EXPECT_EQ(record->points[0].point, "C1");
    EXPECT_EQ(record->points[1].point, "C2");
    EXPECT_EQ(record->points[1].asLeft, "50.4 (не установилось)");
    EXPECT_EQ(record->gas, "CO 50 ppm");
    EXPECT_EQ(record->cylinder, "Б-1234");
    EXPECT_EQ(record->cylinderExpires, "09.03.2026 (срок годности истек)");
    EXPECT_EQ(record->technician, "Иванов");
    EXPECT_EQ(record->nextDue, "06.09.2026");  // 180 days on

    const auto second = BuildCalibrationRecord(kInstrument, rows, {2, std::nullopt});
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->points.size(), 1U);
    EXPECT_EQ(second->nextDue, "не известно");
    const auto longer = BuildCalibrationRecord(kInstrument, rows, {std::nullopt, day - 86400 - 60});
    EXPECT_EQ(longer->points.size(), 3U);
    EXPECT_FALSE(BuildCalibrationRecord(kInstrument, rows, {3, std::nullopt}).has_value());
}

TEST(CalibrationRecord, AnExpiryIsTheLocalDayTyped) {
    EXPECT_EQ(ExpiryDay("10.03.2026"), Noon(2026, 3, 10) - 12 * 3600);
    for (const char* text : {"31.02.2026", "10.3.2026", "2026-03-10", ""}) {
        EXPECT_FALSE(ExpiryDay(text).has_value()) << text;
    }
}

TEST(CalibrationRecord, CsvHoldsTheFieldsAndPointsAndHtmlEscapesText) {
    auto entry = Entry(Noon(2026, 3, 10), 1, "C2", "50", "52");
    entry.calibration.cylinder = "A<1>;\"2\"";
    const std::vector<CalibrationEntry> rows = {entry};
    const auto record =
        BuildCalibrationRecord(kInstrument, rows, {std::nullopt, std::nullopt, 0.5});
    ASSERT_TRUE(record.has_value());
    const std::string csv = CalibrationRecordCsv(*record);
    EXPECT_NE(csv.find("Прибор, заводской номер;TM240017\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Баллон (номер, партия);\"A<1>;\"\"2\"\"\"\r\n"), std::string::npos);
    EXPECT_NE(csv.find("Допуск, % диапазона;±0.5\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(";C2;50;41.0;52;+1.00;не годен\r\n"), std::string::npos) << csv;
    const std::string html = CalibrationRecordHtml(*record);
    EXPECT_NE(html.find("A&lt;1&gt;;&quot;2&quot;"), std::string::npos);
    EXPECT_EQ(html.find("A<1>"), std::string::npos);
}

}  // namespace
