#include "device/sensor_data.h"

#include <cstdio>

bool AnySensorItemEnabled(const SensorWriteSet& set) {
    return set.IS.enabled || set.DS.enabled || set.CD.enabled || set.CA.enabled || set.UT.enabled ||
           set.CL.enabled || set.CH.enabled || set.LE.enabled || set.IM.enabled;
}

std::string FormatTenths(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}
