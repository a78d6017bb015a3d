/*
 * Decides whether loop settings ask for any polling: cyclic mode or a single poll flag is enough,
 * while periods and file output do not count.
 */
#include "device/loop_settings.h"

bool RequestsPolling(const LoopSettings& s) {
    return s.cyclicMode || s.pollConcentration || s.pollAdc || s.pollAmbientTemperature ||
           s.pollHeaterTemperature || s.pollSensorResistance || s.pollVoltages ||
           s.pollHeaterResistance || s.pollPwm || s.pollHumidity || s.pollCatalyticTemperatures ||
           s.pollCatalyticResistances || s.pollCatalyticPowers || s.pollExtraValues;
}
