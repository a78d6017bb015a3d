/*
 * Describes the passwords dialog as constant data: the device password on top, the two sensor
 * passwords under their own heading, then OK and Cancel. All three edits carry kPassword, so typed
 * text is masked.
 */
#include "resources/dialogs/passwords_layout.h"

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;
using namespace passwords_dialog;
using namespace control_style;

// The labels share this id, so no single label can be found by it.
constexpr int kNoId = -1;

constexpr ControlTemplate kPasswordsControls[] = {
    {kNoId, Static, "Пароль прибора", 21, 15, 90, 8},
    {kDeviceCode, Edit, "", 115, 14, 118, 13, kPassword | kBorder},
    {kNoId, Static, "Сенсоры:", 9, 37, 60, 8},
    {kNoId, Static, "Пароль производителя", 21, 53, 90, 8},
    {kManufacturerCode, Edit, "", 115, 51, 118, 13, kPassword | kBorder},
    {kNoId, Static, "Пароль калибровки", 21, 71, 90, 8},
    {kCalibrationCode, Edit, "", 115, 69, 118, 13, kPassword | kBorder},
    {IDOK, DefaultButton, "OK", 146, 97, 50, 14},
    {IDCANCEL, Button, "Отмена", 200, 97, 50, 14},
};

}  // namespace

const DialogTemplate kPasswordsDialogTemplate{
    .id = IDD_PASSWORDS, .caption = "Пароли", .cx = 257, .cy = 118, .controls = kPasswordsControls};
