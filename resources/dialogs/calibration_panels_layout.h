#pragma once

#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/dialog_template.h"

// The controls of the calibration panels at the bottom of the calibration page.
namespace calibration_panels {
inline constexpr int kUnnumbered = -1;  // the labels

// The two calibration points: the value last read, its read button, the reference and the
// button that calibrates the sensor at it.
inline constexpr int kC1Edit = 1043;
inline constexpr int kC2Edit = 1044;
inline constexpr int kCalibrateC1 = 1045;
inline constexpr int kCalibrateC2 = 1046;
inline constexpr int kReadC1 = 1047;
inline constexpr int kReadC2 = 1048;
inline constexpr int kC1Value = 1051;
inline constexpr int kC2Value = 1052;

// The coefficients V1 and V2 of the line through the points (signal of an ADC).
inline constexpr int kV1Value = 1037;
inline constexpr int kV2Value = 1038;
inline constexpr int kV1Edit = 1039;
inline constexpr int kV2Edit = 1040;
inline constexpr int kWriteV1 = 1041;
inline constexpr int kWriteV2 = 1042;
inline constexpr int kReadV1 = 1049;
inline constexpr int kReadV2 = 1050;

// The coefficients S1 and S2 (a resistance or a power difference).
inline constexpr int kS1Value = 1085;
inline constexpr int kS2Value = 1086;
inline constexpr int kReadS1 = 1087;
inline constexpr int kReadS2 = 1088;
inline constexpr int kS1Edit = 1089;
inline constexpr int kS2Edit = 1090;
inline constexpr int kWriteS1 = 1091;
inline constexpr int kWriteS2 = 1092;

// The selector: by concentration or by temperature, and where the chosen panel goes.
inline constexpr int kByConcentration = 1093;
inline constexpr int kByTemperature = 1094;
inline constexpr int kPlace = 1095;

// Calibration of the heaters' resistance at a temperature.
inline constexpr int kTemperature = 1096;
inline constexpr int kCalibrateTemperature = 1097;
inline constexpr int kReadResistance = 1098;
inline constexpr int kResistance1 = 1099;
inline constexpr int kResistance2 = 1100;
inline constexpr int kResistance3 = 1101;
inline constexpr int kResistance4 = 1102;
}  // namespace calibration_panels

extern const DialogTemplate kCalibCvTemplate;
extern const DialogTemplate kCalibSemiTemplate;
extern const DialogTemplate kCalibTCatpwrTemplate;
extern const DialogTemplate kCalibTemSemiTemplate;
extern const DialogTemplate kCalibTemTCatpwrTemplate;
extern const DialogTemplate kCalibSelectSemiTemplate;
extern const DialogTemplate kCalibSelectTCatpwrTemplate;
