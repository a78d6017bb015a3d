#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Seconds since 1970-01-01 00:00:00 without any time zone; 64-bit so that dates after 2038
// do not overflow. Month 1..12, day 1..31, years counted from 1970 (0..255).
int64_t DateToSeconds(int seconds, int minutes, int hours, int day, int month, int yearsSince1970);

// Calendar time by UTC rules formatted with strftime codes, at most 127 characters; an empty
// text when the seconds do not convert.
std::string FormatSeconds(int64_t seconds, const char* format);

// A date typed as "dd.MM.yyyy" (exactly that form, a real day of its month) in seconds at
// its 00:00:00, for the years the instrument's 32-bit seconds hold (1970..2105); nothing
// otherwise.
std::optional<uint32_t> ParseInstrumentDate(std::string_view text);

// A date typed as "dd.MM.yyyy" in the sensor's form "dd:mm:yy", whose two-digit year counts
// from 2000 (2000..2099); nothing otherwise.
std::optional<std::string> ParseSensorDate(std::string_view text);

// A maintenance period as the instrument keeps it, in days, the way it is told: up to 29
// days in days, longer periods in whole months of 30 days.
constexpr uint32_t kLastMaintenanceDayCount = 29;
constexpr uint32_t kDaysPerMaintenanceMonth = 30;
struct MaintenancePeriod {
    bool inMonths;
    uint32_t count;
};
MaintenancePeriod MaintenancePeriodOf(uint32_t days);
