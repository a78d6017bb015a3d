#pragma once

#include <array>
#include <string>
#include <vector>

#include "device/device_data.h"
#include "device/sensor_data.h"

// The KEY=VALUE items of write-sensor, in the order of their write status items (IS, DS, CD,
// CA, UT, CH, CL, LE, IM).
inline constexpr std::array<const char*, kSensorWriteItems> kSensorWriteKeys = {
    "serial",      "manufacture-date", "calibration-date", "analyte",     "units",
    "upper-limit", "lower-limit",      "lel-factor",       "manufacturer"};

struct SensorWriteParse {
    SensorWriteSet set;
    std::string error;  // empty when every KEY=VALUE was understood
};

// Each value is checked and put in the form the sensor keeps (dates DD.MM.YYYY become
// DD:MM:YY, an analyte formula its CAS number), so that nothing wrong is ever sent.
SensorWriteParse ParseSensorWrite(const std::vector<std::string>& assignments);

// Whether every item the set enables was written.
bool AllWritten(const SensorWriteSet& set, const WriteStatusTable& status);
