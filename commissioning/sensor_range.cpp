/*
 * Gives a channel's range as analyte formula, unit text and limits, from the profile that
 * SensorProfileOf makes.
 */
#include "commissioning/sensor_range.h"

#include "commissioning/instrument_profile.h"
#include "domain/analyte_table.h"

SensorRange SensorRangeOf(const SensorData& data, const RawBlock& channelBlock) {
    const SensorProfile profile = commissioning::SensorProfileOf(data, channelBlock);
    const AnalyteEntry& analyte = AnalyteTable[static_cast<size_t>(profile.casIndex)];
    // A negative unit code means the profile names no unit, and the analyte range's own is taken.
    const int unit = profile.utCode >= 0
                         ? profile.utCode
                         : analyte.ranges[static_cast<size_t>(profile.rangeIndex)].unit;
    return {std::string(analyte.formula), std::string(UnitText(unit)), profile.cl, profile.ch};
}
