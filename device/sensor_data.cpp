#include "device/sensor_data.h"

bool AnySensorItemEnabled(const SensorWriteSet& set) {
    return set.IS.enabled || set.DS.enabled || set.CD.enabled || set.CA.enabled || set.UT.enabled ||
           set.CL.enabled || set.CH.enabled || set.LE.enabled || set.IM.enabled;
}
