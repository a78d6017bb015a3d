#pragma once

#include <string_view>

// Sensor type codes from the type name a sensor reports.
enum SensorTypeCode : int {
    kSensorOptoDyn = 0,
    kSensorOptoMip = 1,
    kSensorElchem = 2,
    kSensorOksik = 3,
    kSensorSemiCycl = 4,
    kSensorSemi = 5,
    kSensorTcatBrdg = 6,
    kSensorTcatPwr = 7,
    kSensorCondTerm = 8,
    kSensorCondConv = 9,
    kSensorPid = 10,
    kSensorMipex = 11,
    kSensorCubic = 12,
    kSensorOptoCub = 13,
    kSensorOther = 14,
};

// Letter case is ignored and blanks at both ends are trimmed; unknown names give kSensorOther.
int SensorTypeFromName(std::string_view name);
bool IsHeatedType(int type);
bool IsOpticalType(int type);
