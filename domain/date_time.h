#pragma once

#include <cstdint>
#include <string>

// Seconds since 1970-01-01 00:00:00 without any time zone; 64-bit so that dates after 2038
// do not overflow. Month 1..12, day 1..31, years counted from 1970 (0..255).
int64_t DateToSeconds(int seconds, int minutes, int hours, int day, int month, int yearsSince1970);

// Calendar time by UTC rules formatted with strftime codes, at most 127 characters; an empty
// text when the seconds do not convert.
std::string FormatSeconds(int64_t seconds, const char* format);
