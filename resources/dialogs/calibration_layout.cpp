#include "resources/dialogs/calibration_layout.h"

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;
using namespace calibration_dialog;
using namespace control_style;

// The channel and the sensor's header on top, its settings panel below them and its
// calibration panel at the bottom; the loop's options, its graph and the file, trace and
// factory buttons on the right. The hidden places only lend their rectangles. Below the graph on
// the right, clear of the additional quantities' window that opens at the graph's bottom left,
// whether the reading has settled and the calibration record.
constexpr ControlTemplate kCalibrationControls[] = {
    {kUnnumbered, Static, "Канал", 7, 15, 22, 8},
    {kChannel, DropDownList, "1\n2\n3\n4\n5\n6\n7\n8", 31, 12, 30, 13},
    {kHeaderPlace, Static, "sensor props place", 69, 12, 266, 15, kHidden},
    {kSettingsPlace, Static, "dialog place", 7, 33, 328, 278, kHidden},
    {kCalibrationPlace, Static, "calibration dialog place", 7, 318, 556, 47, kHidden},
    {kUnnumbered, Frame, "Опрос", 345, 4, 318, 50},
    {kUnnumbered, Static, "Период", 351, 20, 26, 8},
    {kPollPeriod, DropDownList, "", 379, 18, 50, 13},
    {kConcentration, CheckBox, "Концентрация", 436, 19, 62, 10},
    {kReadingPlace, Static, "", 517, 16, 71, 15, kHidden | kCenter},
    {kPlotConcentration, CheckBox, "на график", 595, 19, 60, 10},
    {kCyclic, CheckBox, "Цикл. режим", 351, 38, 56, 10},
    {kCyclePeriod, DropDownList, "", 409, 36, 42, 13},
    {kHeatingLabel, Static, "нагр.", 459, 38, 20, 8},
    {kHeatingLess, Button, "-", 481, 36, 14, 13},
    {kHeatingOffset, Static, "", 496, 38, 40, 8, kCenter},
    {kHeatingMore, Button, "+", 537, 36, 14, 13},
    {kMore, Button, "Еще...", 595, 36, 60, 13},
    {kToFile, CheckBox, "В файл", 345, 56, 50, 12},
    {kTrace, Button, "Лог", 399, 56, 60, 12},
    {kReread, Button, "Перечитать все (F2)", 573, 56, 90, 12},
    {kGraphPlace, Static, "graph place", 345, 70, 318, 206, kHidden},
    {kStability, Static, "", 567, 279, 96, 18, kBorder | kCenter | kMultiline},
    {kRecord, Button, "Протокол калибровки", 567, 300, 96, 13},
    {kUnnumbered, Static, "Заводские настройки", 567, 318, 96, 8, kCenter},
    {kFactorySave, Button, "Сохранить", 567, 330, 96, 13},
    {kFactoryLoad, Button, "Загрузить", 567, 347, 96, 13},
};

}  // namespace

const DialogTemplate kCalibrationDialogTemplate{
    .id = IDD_CALIBRATION, .caption = "", .cx = 670, .cy = 372, .controls = kCalibrationControls};
