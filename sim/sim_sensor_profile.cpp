/*
 * Holds a constant row of behaviour for each modelled sensor type and finds the row for a reported
 * type name. The name is first turned into a type code, then the rows are searched for that code,
 * and a name without a row gets the plain sensor. Rows and the setting arrays they view have
 * static storage, so the returned reference and its spans stay valid for the whole run.
 */
#include "sim/sim_sensor_profile.h"

#include <array>

#include "domain/sensor_type.h"

namespace sim {

namespace {

// Values are text, so the trailing zeros of "1.000" are part of the start value.
constexpr SimSetting kElchem[] = {
    {"AV", "1"},    {"RG", "4"},   {"RL", "1"},     {"BS", "0"},      {"SB", "1"},
    {"IZ", "0"},    {"RS", "0"},   {"MD", "0"},     {"FS", "1"},      {"U0", "1500"},
    {"KK", "1.00"}, {"UL", "600"}, {"K0", "1.000"}, {"K1", "0.0012"}, {"K2", "-0.00004"},
    {"K3", "0.0"},  {"K4", "0.0"}};

constexpr SimSetting kOksik[] = {{"AV", "1"},      {"RG", "2"},        {"K0", "1.000"},
                                 {"K1", "0.0012"}, {"K2", "-0.00004"}, {"K3", "0.0"},
                                 {"K4", "0.0"}};

constexpr SimSetting kSemiCycl[] = {{"WH", "0"}};

// A setting with several fields keeps them in one comma-separated string, as PI does.
constexpr SimSetting kSemi[] = {{"WH", "2"},     {"TG", "350"},     {"A1", "0.5"},
                                {"KT", "0.02"},  {"T0", "20"},      {"H0", "50"},
                                {"MG", "450"},   {"MP", "800"},     {"PI", "2.0,0.5,0.1"},
                                {"R0", "12.50"}, {"LP", "5,6,4,9"}, {"LS", "0,1"}};

constexpr SimSetting kTcatBrdg[] = {{"WH", "2"},  {"BB", "0"},  {"RG", "2"},
                                    {"BR", "16"}, {"DZ", "10"}, {"DC", "5"}};

// R0 has two fields here because this type's row has two heaters; kSemi, with one heater, has a
// single field.
constexpr SimSetting kTcatPwr[] = {
    {"WH", "2"},       {"TG", "450"},         {"KT", "0.03"},        {"MG", "500"},
    {"MP", "900"},     {"CP", "5,30,10,450"}, {"PI", "1.5,0.4,0.2"}, {"R0", "10.20,10.40"},
    {"LP", "4,5,6,9"}, {"LS", "0,1"}};

// clang-format off
constexpr std::array kProfiles{
    SimSensorProfile{kSensorOptoMip, "CH4", 4, {}, "DT,DV,ST", SimSignal::Adc,
                     2000, -11, 20, 15, 0, false, "DV,ST"},
    SimSensorProfile{kSensorElchem, "CO", 0, kElchem, "DT,DV,ST", SimSignal::Adc,
                     410, 6.5, 40, 30, 0, false, "DV,ST"},
    SimSensorProfile{kSensorOksik, "O2", 1, kOksik, "DT,DV,ST", SimSignal::Adc,
                     20, 95, 20.9, 0.4, 0, false, "DV,ST"},
    SimSensorProfile{kSensorSemiCycl, "H2", 0, kSemiCycl, "DT,DV,ST,TH,SH", SimSignal::Adc,
                     300, 900, 0.5, 0.3, 1, false, "DV,TH"},
    SimSensorProfile{kSensorSemi, "H2S", 1, kSemi, "DT,ST,TH,RP,PV,RH,PW,SH",
                     SimSignal::Resistance, 50, -1.2, 8, 6, 1, true, "RP,PW,SH"},
    SimSensorProfile{kSensorTcatBrdg, "CH4", 4, kTcatBrdg, "DT,DV", SimSignal::Adc,
                     1000, 12, 20, 15, 0, false, "DV"},
    SimSensorProfile{kSensorTcatPwr, "C3H8", 3, kTcatPwr, "DT,TH,RH,DW",
                     SimSignal::PowerDifference, 0.5, 0.25, 25, 20, 2, true, "TH,DW"},
};
// Kept out of kProfiles as the fallback. Initialisers follow the field order of SimSensorProfile:
// the gas moves around 1.0 by 0.6, and at the mean the signal is 800 + 150 * 1.0 = 950.
constexpr SimSensorProfile kPlain{kSensorOther, "CO2", 1, {}, "DT", SimSignal::Adc,
                                  800, 150, 1.0, 0.6, 0, false, ""};
// clang-format on

}  // namespace

const SimSensorProfile& ProfileForType(std::string_view typeName) {
    const int type = SensorTypeFromName(typeName);
    // Iterating by reference matters: the address of the table row is returned, and a loop copy
    // would dangle.
    for (const SimSensorProfile& profile : kProfiles) {
        if (profile.type == type) {
            return profile;
        }
    }
    return kPlain;
}

}  // namespace sim
