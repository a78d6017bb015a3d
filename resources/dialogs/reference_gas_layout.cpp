/*
 * Describes the dialog that collects a reference gas, its cylinder and the person calibrating.
 * Rows stand 18 units apart within a group and 22 between groups, which sets the three groups
 * apart without frames.
 */
#include "resources/dialogs/reference_gas_layout.h"

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;
using namespace reference_gas_dialog;
using namespace control_style;

// Shared by the labels, which therefore cannot be told apart by id.
constexpr int kNoId = -1;

// The gas on three lines, then its cylinder and who calibrates.
constexpr ControlTemplate kReferenceGasControls[] = {
    {kNoId, Static, "Компонент (формула или CAS)", 9, 11, 100, 8},
    {kAnalyte, Edit, "", 113, 9, 120, 13, kBorder},
    {kNoId, Static, "Концентрация", 9, 29, 100, 8},
    {kConcentration, Edit, "", 113, 27, 120, 13, kBorder},
    {kNoId, Static, "Единицы", 9, 47, 100, 8},
    {kUnits, DropDownList, "%об.\nмг/м3\nг/м3\nppm\n%НКПР", 113, 45, 120, 13},
    {kNoId, Static, "Номер или партия баллона", 9, 69, 100, 8},
    {kCylinder, Edit, "", 113, 67, 120, 13, kBorder},
    {kNoId, Static, "Паспорт баллона", 9, 87, 100, 8},
    {kCertificate, Edit, "", 113, 85, 120, 13, kBorder},
    {kNoId, Static, "Годен до (ДД.ММ.ГГГГ)", 9, 105, 100, 8},
    {kExpires, Edit, "", 113, 103, 120, 13, kBorder},
    {kNoId, Static, "Исполнитель", 9, 127, 100, 8},
    {kTechnician, Edit, "", 113, 125, 120, 13, kBorder},
    {IDOK, DefaultButton, "OK", 129, 149, 50, 14},
    {IDCANCEL, Button, "Отмена", 183, 149, 50, 14},
};

}  // namespace

// The edits and Cancel both end at x = 233, so a width of 242 leaves 9 units on the right, the
// same as the labels have on the left.
const DialogTemplate kReferenceGasDialogTemplate{.id = IDD_REFERENCE_GAS,
                                                 .caption = "Газ и баллон",
                                                 .cx = 242,
                                                 .cy = 170,
                                                 .controls = kReferenceGasControls};
