#include "domain/date_time.h"

#include <ctime>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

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

}  // namespace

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
    const size_t length = std::strftime(buffer, sizeof buffer, format, &calendar);
    return std::string(buffer, length);
}
