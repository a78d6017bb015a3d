/*
 * Describes the sensor parameters page: a channel list on top, two grids side by side, and the
 * buttons below them. The right grid and the read button both end at x = 663, so widening the grid
 * means moving the buttons too.
 */
#include "resources/dialogs/sensor_layout.h"

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;
using namespace sensor_dialog;

constexpr ControlTemplate kSensorControls[] = {
    {kChannelLabel, Static, "Канал", 7, 15, 26, 8},
    {kChannel, DropDownList, "1\n2\n3\n4\n5\n6\n7\n8", 36, 13, 29, 13},
    {kWriteGrid, ListView, "", 7, 33, 432, 315},
    {kInfoGrid, ListView, "", 447, 33, 216, 315},
    {kLoadProfile, Button, "Загрузить профиль", 7, 352, 90, 13},
    {kSaveProfile, Button, "Сохранить профиль", 100, 352, 90, 13},
    {kSerialIncrement, CheckBox, "Инкремент серийного номера", 204, 354, 140, 10},
    {kWrite, Button, "Записать (F1)", 481, 352, 90, 13},
    {kRead, Button, "Прочитать (F2)", 573, 352, 90, 13},
};

}  // namespace

const DialogTemplate kSensorDialogTemplate{
    .id = IDD_SENSOR, .caption = "", .cx = 670, .cy = 372, .controls = kSensorControls};
