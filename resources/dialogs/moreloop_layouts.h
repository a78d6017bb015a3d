/*
 * Gives the control ids of the four additional-parameters dialogs and declares their templates.
 * The ids are unique within one dialog but not across them: the semiconductor and the two-heater
 * catalytic dialogs reuse many numbers for different quantities. Code has to use the names that
 * belong to the dialog it has open, since a wrong name can still find a control.
 */
#pragma once

#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/dialog_template.h"

// The controls of the additional-parameters dialogs: per quantity a poll box, the value and
// a graph box.
namespace moreloop_dialogs {
// Shared by all the labels, so it cannot pick out one of them.
inline constexpr int kUnnumbered = -1;  // the labels

// The electrochemical and bridge sensors.
inline constexpr int kPollAdc = 1030;
inline constexpr int kPollAmbient = 1031;
inline constexpr int kAdcValue = 1034;
inline constexpr int kAmbientValue = 1035;
inline constexpr int kGraphAdc = 1059;
inline constexpr int kGraphAmbient = 1060;

// The semiconductor sensor (ambient temperature as above).
inline constexpr int kPollHeaterTemperature = 1019;
inline constexpr int kPollSensorResistance = 1070;
// Governs three values whose ids are not in a row, 1077, 1081 and 1082, so they cannot be reached
// by counting up from the first.
inline constexpr int kPollVoltages = 1071;
inline constexpr int kPollHeaterResistance = 1072;
inline constexpr int kPollPwm = 1073;
inline constexpr int kPollHumidity = 1074;
inline constexpr int kHeaterTemperatureValue = 1075;
inline constexpr int kSensorResistanceValue = 1076;
inline constexpr int kShuntVoltageValue = 1077;
inline constexpr int kHeaterResistanceValue = 1078;
inline constexpr int kPwmValue = 1079;
inline constexpr int kHumidityValue = 1080;
inline constexpr int kHeaterVoltageValue = 1081;
inline constexpr int kLayerVoltageValue = 1082;
inline constexpr int kGraphHeaterTemperature = 1083;
inline constexpr int kGraphSensorResistance = 1084;
inline constexpr int kGraphShuntVoltage = 1085;
inline constexpr int kGraphHeaterVoltage = 1086;
inline constexpr int kGraphLayerVoltage = 1087;
inline constexpr int kGraphHeaterResistance = 1088;
inline constexpr int kGraphPwm = 1089;
inline constexpr int kGraphHumidity = 1090;

// The catalytic sensor with two heaters: the catalytic (CAT) and the reference (PLT) one.
inline constexpr int kPollHeaterTemperatures = 1019;
inline constexpr int kPollHeaterResistances = 1072;
inline constexpr int kPollPowers = 1114;
inline constexpr int kCatTemperatureValue = 1075;
// The same number as kSensorResistanceValue: 1076 is a resistance in the semiconductor dialog and
// a temperature here.
inline constexpr int kPltTemperatureValue = 1076;
inline constexpr int kCatResistanceValue = 1078;
inline constexpr int kPltResistanceValue = 1079;
// 1080 is the humidity value in the semiconductor dialog.
inline constexpr int kCatPowerValue = 1080;
inline constexpr int kPltPowerValue = 1081;
inline constexpr int kPowerDifferenceValue = 1082;
inline constexpr int kGraphCatTemperature = 1083;
inline constexpr int kGraphPltTemperature = 1084;
inline constexpr int kGraphCatResistance = 1088;
inline constexpr int kGraphPltResistance = 1089;
// The power graph boxes have numbers of their own, outside the range shared with the semiconductor
// dialog.
inline constexpr int kGraphCatPower = 1115;
inline constexpr int kGraphPltPower = 1116;
inline constexpr int kGraphPowerDifference = 1117;
}  // namespace moreloop_dialogs

extern const DialogTemplate kMoreloopElchemTemplate;
extern const DialogTemplate kMoreloopTCatBrdgTemplate;
extern const DialogTemplate kMoreloopSemiTemplate;
extern const DialogTemplate kMoreloopTCatpwrTemplate;
