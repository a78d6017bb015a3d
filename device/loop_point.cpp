/*
 * Builds a calibration loop point from the sensor's value texts, formats a point as one line of
 * the loop file, and works out the pause before the next cycle. A value enters the point only when
 * its polling is switched on and its reading is valid. Otherwise its flag stays 0 and the line
 * gets an empty field, so the columns keep their places.
 */
#include "device/loop_point.h"

#include <algorithm>

#include "text/number_text.h"

namespace {

constexpr const char* kLogTimeFormat = "%Y.%m.%d %H:%M:%S";
constexpr char kLogSeparator = ';';

// Decimals of slots 0..17 in the loop file; slots 20..31 use the first one.
constexpr std::array<int, loop_slot::kLastSensorSlot + 1> kSlotDecimals = {
    4, 1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 2, 2, 1, 1, 4, 4, 4};
constexpr int kExtraDecimals = 4;

// Fills consecutive slots from the first texts of one reading, all or none of them. The caller
// keeps fields within the number of texts, which is not checked here.
template <size_t K>
void Take(SensorCalibrationLoopMeasurementsPoint& point, size_t slot, int32_t polled,
          const std::array<std::string, K>& texts, int32_t valid, size_t fields) {
    if (!polled || !valid) {
        return;
    }
    for (size_t k = 0; k < fields; ++k) {
        point.values[slot + k] = ParseFloatText(texts[k]);
        point.valid[slot + k] = 1;
    }
}

std::string Field(const SensorCalibrationLoopMeasurementsPoint& point, size_t slot, int decimals) {
    if (!point.valid[slot]) {
        return {};
    }
    std::string field = FormatFixed(static_cast<double>(point.values[slot]), decimals);
    // The decimal comma cannot be mistaken for a field boundary, because the fields are separated
    // by semicolons.
    std::ranges::replace(field, '.', ',');
    return field;
}

}  // namespace

SensorCalibrationLoopMeasurementsPoint BuildLoopPoint(
    const LoopSettings& s, const SensorData& d,
    const std::array<std::string, kExtraValueCount>& extraValues) {
    namespace slot = loop_slot;
    SensorCalibrationLoopMeasurementsPoint p;
    Take(p, slot::kConcentration, s.pollConcentration, d.DT.texts, d.DT.valid, 1);
    Take(p, slot::kAdc, s.pollAdc, d.DV.texts, d.DV.valid, 1);
    Take(p, slot::kAmbientTemperature, s.pollAmbientTemperature, d.ST.texts, d.ST.valid, 1);
    Take(p, slot::kHeaterTemperature, s.pollHeaterTemperature, d.TH.texts, d.TH.valid, 1);
    Take(p, slot::kSensorResistance, s.pollSensorResistance, d.RP.texts, d.RP.valid, 1);
    Take(p, slot::kVoltages, s.pollVoltages, d.PV.texts, d.PV.valid, 3);
    Take(p, slot::kHeaterResistance, s.pollHeaterResistance, d.RH.texts, d.RH.valid, 1);
    Take(p, slot::kPwm, s.pollPwm, d.PW.texts, d.PW.valid, 1);
    Take(p, slot::kHumidity, s.pollHumidity, d.SH.texts, d.SH.valid, 1);
    // The catalytic temperatures and resistances come from the same readings as the heater values
    // above, but under their own settings and slots, so both groups may be filled at once.
    Take(p, slot::kCatalyticTemperatures, s.pollCatalyticTemperatures, d.TH.texts, d.TH.valid, 2);
    Take(p, slot::kCatalyticResistances, s.pollCatalyticResistances, d.RH.texts, d.RH.valid, 2);
    Take(p, slot::kCatalyticPowers, s.pollCatalyticPowers, d.DW.texts, d.DW.valid, 3);
    // Extra values carry no common valid flag: an empty text leaves just its own slot unset.
    for (size_t k = 0; s.pollExtraValues && k < kExtraValueCount; ++k) {
        if (!extraValues[k].empty()) {
            p.values[slot::kFirstExtraSlot + k] = ParseFloatText(extraValues[k]);
            p.valid[slot::kFirstExtraSlot + k] = 1;
        }
    }
    return p;
}

std::string LoopLogLine(const SensorCalibrationLoopMeasurementsPoint& point, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char time[32];
    std::string line(time, std::strftime(time, sizeof time, kLogTimeFormat, &local));
    // Slots 18 and 19 get no column, so a line has the time, 18 sensor fields and 12 extra ones.
    for (size_t s = 0; s <= loop_slot::kLastSensorSlot; ++s) {
        line += kLogSeparator;
        line += Field(point, s, kSlotDecimals[s]);
    }
    for (size_t s = loop_slot::kFirstExtraSlot; s < point.values.size(); ++s) {
        line += kLogSeparator;
        line += Field(point, s, kExtraDecimals);
    }
    line += '\n';
    return line;
}

// The period runs from start to start: with 1000 ms and 300 ms already gone the wait is 700 ms,
// and after 1200 ms it is 0. The first cycle has no previous start and waits the whole period. A
// negative period counts as 0.
std::chrono::milliseconds LoopWait(int32_t periodMs,
                                   std::chrono::steady_clock::duration sincePreviousStart,
                                   bool firstCycle) {
    const std::chrono::milliseconds period(std::max(periodMs, 0));
    if (firstCycle) {
        return period;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(sincePreviousStart);
    return elapsed >= period ? std::chrono::milliseconds(0) : period - elapsed;
}
