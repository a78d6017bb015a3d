#pragma once

#include <span>
#include <string_view>

namespace sim {

// How each simulated sensor type behaves: its analyte, the internal settings it keeps with
// their start values, the readings it measures, and how its signal answers the gas.

struct SimSetting {
    std::string_view mnemonic;
    std::string_view value;
};

// What the calibration points of a type hold: V1/V2 for an ADC signal, S1/S2 otherwise.
enum class SimSignal { Adc, Resistance, PowerDifference };

struct SimSensorProfile {
    int type;                  // sensor type code
    std::string_view analyte;  // formula in the analyte table
    int range;                 // measuring range of that analyte
    std::span<const SimSetting> settings;
    std::string_view readings;  // comma-separated mnemonics of the readings it measures
    SimSignal signal;
    double signalZero;        // signal without gas
    double signalSlope;       // signal change per unit of concentration
    double gasMean;           // the gas the sensor sees moves around this concentration...
    double gasSwing;          // ...by this much
    int heaters;              // 0, 1 or 2 (two heaters answer TH, RH and R0 in two fields)
    bool heaterLog;           // answers "@WCL1" with log lines
    std::string_view extras;  // readings listed by "@MRDF"
};

// The profile of a type name as the sensor reports it; names outside the type table get a
// plain sensor that measures concentration only.
const SimSensorProfile& ProfileForType(std::string_view typeName);

}  // namespace sim
