/*
 * Lays out the device parameters page: the grid for writing and the information grid side by side,
 * the options for a write below them, and the buttons in the bottom row.
 */
#include "resources/dialogs/modbus_layout.h"

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;
using namespace modbus_dialog;

// kClearJournals and kSetClock come from modbus_dialog itself; the other ids reach this table
// through that namespace's using directive for parameter_controls.
constexpr ControlTemplate kModbusControls[] = {
    {kWriteGrid, ListView, "", 7, 7, 432, 315},
    {kInfoGrid, ListView, "", 447, 7, 216, 315},
    {kSerialIncrement, CheckBox, "Инкремент серийного номера прибора", 36, 331, 160, 10},
    {kClearJournals, CheckBox, "Очистка журналов", 206, 331, 100, 10},
    {kSetClock, CheckBox, "Установка текущего времени", 314, 331, 130, 10},
    {kLoadProfile, Button, "Загрузить профиль", 7, 352, 90, 13},
    {kSaveProfile, Button, "Сохранить профиль", 100, 352, 90, 13},
    {kWrite, Button, "Записать (F1)", 481, 352, 90, 13},
    {kRead, Button, "Прочитать (F2)", 573, 352, 90, 13},
};

}  // namespace

const DialogTemplate kModbusDialogTemplate{
    .id = IDD_MODBUS, .caption = "", .cx = 670, .cy = 372, .controls = kModbusControls};
