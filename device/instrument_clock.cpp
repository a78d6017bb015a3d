/*
 * Turns calendar fields or the system time into 32-bit second counts, the local-time path going
 * through the calendar conversion.
 */
#include "device/instrument_clock.h"

#include <chrono>

uint32_t ClockFromCalendar(const std::tm& calendar) {
    using namespace std::chrono;
    const year_month_day date{year{calendar.tm_year + 1900},
                              month{static_cast<unsigned>(calendar.tm_mon + 1)},
                              day{static_cast<unsigned>(calendar.tm_mday)}};
    const int64_t days = sys_days{date}.time_since_epoch().count();
    // The 64-bit day count widens the product before it can overflow: 2 January 1970, 01:00:00
    // gives 86400 + 3600 = 90000.
    const int64_t seconds =
        days * 86400 + calendar.tm_hour * 3600 + calendar.tm_min * 60 + calendar.tm_sec;
    return static_cast<uint32_t>(seconds);
}

uint32_t ClockFromLocalTime(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    return ClockFromCalendar(local);
}

uint32_t WorkstationSeconds() {
    return static_cast<uint32_t>(std::time(nullptr));
}
