#pragma once

#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/dialog_template.h"

// The sensor-type settings panels of the calibration page. Each setting is a row of four
// controls: the value as read, "Прочитать", the new value (a list or an edit) and
// "Записать". A row's ids are named once here; 0 marks a control the row does not have.
struct SettingRowIds {
    int value = 0;
    int read = 0;
    int input = 0;
    int write = 0;
};

namespace settings_panels_dialog {
inline constexpr int kUnnumbered = -1;    // labels and group boxes
inline constexpr int kPolynomial = 1145;  // opens the thermo-correction polynomial dialog
inline constexpr int kTabs = 1101;        // the tab hosts' tab control

// The electrochemical and oxygen panels.
inline constexpr SettingRowIds kAveraging{1042, 1043, 1090, 1057};
inline constexpr SettingRowIds kGain{1044, 1045, 1053, 1058};
inline constexpr SettingRowIds kLoadResistor{1046, 1047, 1054, 1059};
inline constexpr SettingRowIds kBias{1048, 1049, 1055, 1060};
inline constexpr SettingRowIds kBiasSign{1050, 1051, 1056, 1061};
inline constexpr SettingRowIds kInternalZero{1062, 1063, 1064, 1065};
inline constexpr SettingRowIds kReferenceSource{1066, 1067, 1068, 1069};
inline constexpr SettingRowIds kShortingSwitch{1070, 1071, 1072, 1073};
inline constexpr SettingRowIds kMode{1074, 1075, 1076, 1077};
inline constexpr SettingRowIds kSupplyVoltage{1079, 1080, 1078, 1081};
inline constexpr SettingRowIds kConversionFactor{1083, 1084, 1082, 1085};
inline constexpr SettingRowIds kZeroVoltage{1087, 1088, 1086, 1089};

// The optical panel.
inline constexpr SettingRowIds kLowerExplosiveLimit{1137, 1138, 1139, 1140};

// The bridge panel; its gain row has the ids of the electrochemical one.
inline constexpr SettingRowIds kHeater{1059, 1060, 1061, 1062};
inline constexpr SettingRowIds kBalance{1063, 1064, 0, 1159};
inline constexpr SettingRowIds kAdcBits{1046, 1047, 1054, 1065};
inline constexpr SettingRowIds kCycleLength{1008, 1009, 1010, 1011};
inline constexpr SettingRowIds kHeaterOnTime{1012, 1013, 1014, 1015};

// The semiconductor and powered-heater panels; their heater row is the bridge's.
inline constexpr SettingRowIds kHeaterTemperature{1065, 1066, 1067, 1068};
inline constexpr SettingRowIds kAlpha{1070, 1071, 1069, 1072};
inline constexpr SettingRowIds kTemperatureCoefficient{1074, 1075, 1073, 1076};
inline constexpr SettingRowIds kNormalTemperature{1078, 1079, 0, 0};
inline constexpr SettingRowIds kNormalHumidity{1082, 1083, 1081, 1084};
inline constexpr SettingRowIds kMaxHeaterTemperature{1086, 1087, 1085, 1088};
inline constexpr SettingRowIds kMaxPwm{1090, 1091, 1089, 1092};
// Four values, four edits: the ids of each four follow one another.
inline constexpr SettingRowIds kStabilisation{1069, 1077, 1078, 1082};
inline constexpr int kStabilisationFields = 4;

// The heater pages ("Настройка ПИД"): the heater switch, its temperature (the row of the
// parameters page), the PID coefficients, the log's parameters and the log.
inline constexpr int kHeaterSwitch = 1113;  // its text is the heater's state
inline constexpr int kPidValues[] = {1093, 1097, 1099};
inline constexpr int kPidEdits[] = {1094, 1098, 1100};
inline constexpr int kPidRead = 1095;
inline constexpr int kPidWrite = 1096;
// The lists of the three logged quantities, then the period's.
inline constexpr int kLogParameterLists[] = {1102, 1104, 1105};
inline constexpr int kLogPeriodList = 1103;
inline constexpr int kLogParametersRead = 1101;
inline constexpr int kLogParametersWrite = 1106;
inline constexpr int kLogList = 1107;
inline constexpr int kLogRead = 1108;
inline constexpr int kLogGraph = 1109;
inline constexpr int kLogSave = 1110;
inline constexpr int kSemiLogStart = 1111;
inline constexpr int kLogCount = 1112;
inline constexpr int kPowerLogStart = 1114;
inline constexpr int kLogStartCondition = 1116;
inline constexpr int kLogChannel = 1117;
// The log periods offered, in milliseconds; the sensor takes the period less one.
inline constexpr int kLogPeriodsMs[] = {1, 2, 5, 10, 20, 50, 100};
inline constexpr std::string_view kLogNumberTitle = "#";

// The thermo-correction polynomial dialog: K0..K4 as read and to write, ids in steps of two.
inline constexpr int kFirstCoefficientValue = 1146;
inline constexpr int kFirstCoefficientEdit = 1147;
inline constexpr int kCoefficientIdStep = 2;
inline constexpr int kPolyRead = 1098;
inline constexpr int kPolyWrite = 1156;
inline constexpr int kPolySave = 1158;
inline constexpr int kProfiles = 1015;
}  // namespace settings_panels_dialog

extern const DialogTemplate kIntdlgElchemTemplate;
extern const DialogTemplate kIntdlgOksikTemplate;
extern const DialogTemplate kIntdlgOptoTemplate;
extern const DialogTemplate kIntdlgTCatBrdgTemplate;
extern const DialogTemplate kIntdlgSemiTemplate;
extern const DialogTemplate kIntdlgTCatpwrTemplate;
extern const DialogTemplate kIntdlgEmptyTemplate;
// The tab hosts and the heater pages of their second tabs.
extern const DialogTemplate kIntdlgSelectSemiTemplate;
extern const DialogTemplate kIntdlgSelectTCatpwrTemplate;
extern const DialogTemplate kIntdlgSemiLogTemplate;
extern const DialogTemplate kIntdlgTCatpwrLogTemplate;
extern const DialogTemplate kIntdlgElchemPolyTemplate;
