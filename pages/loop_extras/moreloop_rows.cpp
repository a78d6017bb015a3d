/*
 * Constant tables describe the additional-parameters dialogs: rows of poll boxes, the loop option
 * each one sets, and the quantities listed under it. MoreloopData picks the table for a kind, and
 * its callers walk rows and quantities in array order. That order also numbers the stored flags,
 * so moving an entry moves the flag it belongs to. The tables have static storage, so spans and
 * references to them stay valid while the program runs.
 */
#include "pages/loop_extras/moreloop_rows.h"

#include "resources/dialogs/moreloop_layouts.h"

namespace {

using namespace moreloop_dialogs;
using D = SensorData;
using L = LoopSettings;

// The third number is the value index GraphValues returns for this quantity.
constexpr MoreloopValue kAdc[] = {{kAdcValue, kGraphAdc, 1, ValidText<&D::DV>}};
constexpr MoreloopValue kAmbient[] = {{kAmbientValue, kGraphAmbient, 2, ValidText<&D::ST>}};

// Only the first row starts on, so this dialog begins with poll flags 1, 0 and graph flags 1, 0.
constexpr MoreloopRow kElchemRows[] = {
    {kPollAdc, &L::pollAdc, kAdc, true},
    {kPollAmbient, &L::pollAmbientTemperature, kAmbient},
};
constexpr MoreloopDialogData kMoreloopElchemDlg{&kMoreloopElchemTemplate, kElchemRows};
// Takes the first row of kElchemRows alone, so reordering that array would change this dialog too.
constexpr MoreloopDialogData kMoreloopTCatBrdg{&kMoreloopTCatBrdgTemplate,
                                               std::span(kElchemRows).first(1)};

constexpr MoreloopValue kHeaterTemperature[] = {
    {kHeaterTemperatureValue, kGraphHeaterTemperature, 3, ValidText<&D::TH>}};
constexpr MoreloopValue kSensorResistance[] = {
    {kSensorResistanceValue, kGraphSensorResistance, 4, ValidText<&D::RP>}};
constexpr MoreloopValue kVoltages[] = {
    {kShuntVoltageValue, kGraphShuntVoltage, 5, ValidText<&D::PV, 0>},
    {kHeaterVoltageValue, kGraphHeaterVoltage, 6, ValidText<&D::PV, 1>},
    {kLayerVoltageValue, kGraphLayerVoltage, 7, ValidText<&D::PV, 2>},
};
constexpr MoreloopValue kHeaterResistance[] = {
    {kHeaterResistanceValue, kGraphHeaterResistance, 8, ValidText<&D::RH>}};
constexpr MoreloopValue kPwm[] = {{kPwmValue, kGraphPwm, 9, ValidText<&D::PW>}};
constexpr MoreloopValue kHumidity[] = {{kHumidityValue, kGraphHumidity, 10, ValidText<&D::SH>}};

// Seven rows cover nine quantities. The three voltages take graph flags 2 to 4, so heater
// resistance has flag 5 although its row index is 3.
constexpr MoreloopRow kSemiRows[] = {
    {kPollHeaterTemperature, &L::pollHeaterTemperature, kHeaterTemperature},
    {kPollSensorResistance, &L::pollSensorResistance, kSensorResistance},
    {kPollVoltages, &L::pollVoltages, kVoltages},
    {kPollHeaterResistance, &L::pollHeaterResistance, kHeaterResistance},
    {kPollPwm, &L::pollPwm, kPwm},
    {kPollAmbient, &L::pollAmbientTemperature, kAmbient},
    {kPollHumidity, &L::pollHumidity, kHumidity},
};
constexpr MoreloopDialogData kMoreloopSemiDlg{&kMoreloopSemiTemplate, kSemiRows};

constexpr MoreloopValue kHeaterTemperatures[] = {
    {kCatTemperatureValue, kGraphCatTemperature, 11, ValidText<&D::TH, 0>},
    {kPltTemperatureValue, kGraphPltTemperature, 12, ValidText<&D::TH, 1>},
};
constexpr MoreloopValue kHeaterResistances[] = {
    {kCatResistanceValue, kGraphCatResistance, 13, ValidText<&D::RH, 0>},
    {kPltResistanceValue, kGraphPltResistance, 14, ValidText<&D::RH, 1>},
};
constexpr MoreloopValue kPowers[] = {
    {kCatPowerValue, kGraphCatPower, 15, ValidText<&D::DW, 0>},
    {kPltPowerValue, kGraphPltPower, 16, ValidText<&D::DW, 1>},
    {kPowerDifferenceValue, kGraphPowerDifference, 17, ValidText<&D::DW, 2>},
};

constexpr MoreloopRow kTCatpwrRows[] = {
    {kPollHeaterTemperatures, &L::pollCatalyticTemperatures, kHeaterTemperatures},
    {kPollHeaterResistances, &L::pollCatalyticResistances, kHeaterResistances},
    {kPollPowers, &L::pollCatalyticPowers, kPowers},
};
constexpr MoreloopDialogData kMoreloopTCatpwr{&kMoreloopTCatpwrTemplate, kTCatpwrRows};

}  // namespace

const MoreloopDialogData& MoreloopData(MoreloopKind kind) {
    switch (kind) {
        case MoreloopKind::Elchem:
            return kMoreloopElchemDlg;
        case MoreloopKind::TCatBrdg:
            return kMoreloopTCatBrdg;
        case MoreloopKind::Semi:
            return kMoreloopSemiDlg;
        case MoreloopKind::TCatpwr:
            // Leaves the switch for the final return, which also gives a value outside the
            // enumeration a valid table.
            break;
    }
    return kMoreloopTCatpwr;
}
