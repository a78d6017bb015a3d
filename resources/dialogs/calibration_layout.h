#pragma once

#include "resources/dialogs/dialog_template.h"

// The calibration page's controls.
namespace calibration_dialog {
inline constexpr int kUnnumbered = -1;  // labels and the group frame
inline constexpr int kChannel = 1005;
inline constexpr int kReread = 1006;
inline constexpr int kConcentration = 1019;
inline constexpr int kCyclic = 1011;
inline constexpr int kCyclePeriod = 1012;
inline constexpr int kGraphPlace = 1028;   // hidden: where the loop graph goes
inline constexpr int kHeaderPlace = 1029;  // hidden: where the sensor's header is drawn
inline constexpr int kPollPeriod = 1032;
inline constexpr int kReadingPlace = 1033;   // hidden: where the live reading is drawn
inline constexpr int kSettingsPlace = 1036;  // hidden: where the settings panel goes
inline constexpr int kPlotConcentration = 1058;
inline constexpr int kTrace = 1063;
inline constexpr int kToFile = 1064;  // a push button that stays pressed
inline constexpr int kMore = 1069;
inline constexpr int kCalibrationPlace = 1084;  // hidden: where the calibration panel goes
inline constexpr int kFactorySave = 1160;
inline constexpr int kFactoryLoad = 1161;
inline constexpr int kHeatingLess = 1162;
inline constexpr int kHeatingMore = 1163;
inline constexpr int kHeatingOffset = 1164;
inline constexpr int kHeatingLabel = 1165;
inline constexpr int kStability = 1600;  // whether the reading has settled
inline constexpr int kRecord = 1601;     // "Протокол калибровки"
}  // namespace calibration_dialog

extern const DialogTemplate kCalibrationDialogTemplate;
