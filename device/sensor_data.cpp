/*
 * Tells whether a sensor write set has at least one item enabled, and formats a number with one
 * decimal.
 */
#include "device/sensor_data.h"

#include "text/number_text.h"

bool AnySensorItemEnabled(const SensorWriteSet& set) {
    return set.IS.enabled || set.DS.enabled || set.CD.enabled || set.CA.enabled || set.UT.enabled ||
           set.CL.enabled || set.CH.enabled || set.LE.enabled || set.IM.enabled;
}

std::string FormatTenths(float value) {
    return FormatFixed(static_cast<double>(value), 1);
}
