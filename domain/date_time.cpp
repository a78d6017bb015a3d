/*
 * Checks typed dates and converts between calendar dates and seconds since 1970. Both date parsers
 * share ParseDayDate and differ in the years they admit and in the form of their result. No time
 * zone is applied: seconds come from plain day counting and are formatted as UTC. A separate
 * helper expresses a maintenance period in days or months.
 */
#include "domain/date_time.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// For 1973 this is 365 + 365 + 366 = 1096, as 1972 is a leap year. Years up to 1970 give 0.
int64_t DaysBeforeYear(int year) {
    int64_t days = 0;
    for (int y = 1970; y < year; ++y) {
        days += IsLeapYear(y) ? 366 : 365;
    }
    return days;
}

int64_t DaysBeforeMonth(int year, int month) {
    int64_t days = 0;
    for (int m = 1; m < month && m <= 12; ++m) {
        days += kMonthDays[m - 1] + (m == 2 && IsLeapYear(year) ? 1 : 0);
    }
    return days;
}

struct DayDate {
    int day = 0;
    int month = 0;
    int year = 0;
};

// The whole text must be digits. The minus sign needs its own test because from_chars accepts it;
// an empty text already fails on the error, so front() is not reached.
std::optional<int> UnsignedField(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && text.front() != '-' ? std::optional(value)
                                                                      : std::nullopt;
}

// "dd.MM.yyyy" with a day its month has, for years first..last.
std::optional<DayDate> ParseDayDate(std::string_view text, int first, int last) {
    // The length test comes first so that the indexing and the substr calls stay inside the text.
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') {
        return std::nullopt;
    }
    const auto day = UnsignedField(text.substr(0, 2));
    const auto month = UnsignedField(text.substr(3, 2));
    const auto year = UnsignedField(text.substr(6, 4));
    if (!day || !month || !year || *month < 1 || *month > 12 || *year < first || *year > last) {
        return std::nullopt;
    }
    // Needs the month checked above, as it indexes the table. 29.02.2024 passes with 28 + 1 days,
    // 29.02.2023 does not.
    const int days = kMonthDays[*month - 1] + (*month == 2 && IsLeapYear(*year) ? 1 : 0);
    if (*day < 1 || *day > days) {
        return std::nullopt;
    }
    return DayDate{*day, *month, *year};
}

constexpr int kFirstInstrumentYear = 1970;
constexpr int kLastInstrumentYear = 2105;  // the last whole year 32-bit seconds reach
constexpr int kFirstSensorYear = 2000;
constexpr int kLastSensorYear = 2099;

}  // namespace

// Days count from 1, hence day - 1: 2 March 1972 is 730 + 60 + 1 = 791 days.
int64_t DateToSeconds(int seconds, int minutes, int hours, int day, int month, int yearsSince1970) {
    const int year = 1970 + yearsSince1970;
    const int64_t days = DaysBeforeYear(year) + DaysBeforeMonth(year, month) + (day - 1);
    return days * kSecondsPerDay + int64_t{hours} * 3600 + int64_t{minutes} * 60 + seconds;
}

std::string FormatSeconds(int64_t seconds, const char* format) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm calendar{};
    if (gmtime_r(&t, &calendar) == nullptr) {
        return {};
    }
    char buffer[128];
    // A result too long for the buffer gives length 0 and so an empty string.
    const size_t length = std::strftime(buffer, sizeof buffer, format, &calendar);
    return std::string(buffer, length);
}

std::optional<uint32_t> ParseInstrumentDate(std::string_view text) {
    const auto date = ParseDayDate(text, kFirstInstrumentYear, kLastInstrumentYear);
    if (!date) {
        return std::nullopt;
    }
    // The year limit keeps the seconds below 2^32, so the cast loses nothing.
    return static_cast<uint32_t>(
        DateToSeconds(0, 0, 0, date->day, date->month, date->year - kFirstInstrumentYear));
}

std::optional<std::string> ParseSensorDate(std::string_view text) {
    const auto date = ParseDayDate(text, kFirstSensorYear, kLastSensorYear);
    if (!date) {
        return std::nullopt;
    }
    char sensorText[16];
    // The year is counted from 2000: 05.03.2024 becomes 05:03:24.
    std::snprintf(sensorText, sizeof sensorText, "%02d:%02d:%02d", date->day % 100,
                  date->month % 100, (date->year - kFirstSensorYear) % 100);
    return std::string(sensorText);
}

MaintenancePeriod MaintenancePeriodOf(uint32_t days) {
    if (days <= kLastMaintenanceDayCount) {
        return {false, days};
    }
    // Integer division drops the days left over after the last whole month.
    return {true, days / kDaysPerMaintenanceMonth};
}
