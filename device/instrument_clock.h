#pragma once

#include <cstdint>
#include <ctime>

// The instrument keeps local time as seconds since 1970-01-01 00:00 counted on the local
// calendar without any time-zone shift: the calendar fields are converted as if they were
// universal time. Computed in 64 bits and stored in the register's 32.

// Calendar fields as std::tm holds them (years since 1900, month 0..11).
uint32_t ClockFromCalendar(const std::tm& calendar);
// The workstation's local time now, converted.
uint32_t ClockFromLocalTime(std::time_t now);

// The workstation's clock now, in seconds since 1970 without conversion: the moment a clock
// value was read, from which the pages count its running time.
uint32_t WorkstationSeconds();
