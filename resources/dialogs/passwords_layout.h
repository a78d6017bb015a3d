/*
 * Gives the ids of the three password edits and exports the template that places them.
 */
#pragma once

#include "resources/dialogs/dialog_template.h"

// The passwords dialog's controls.
namespace passwords_dialog {
inline constexpr int kManufacturerCode = 1026;
inline constexpr int kCalibrationCode = 1027;
inline constexpr int kDeviceCode = 1028;
}  // namespace passwords_dialog

extern const DialogTemplate kPasswordsDialogTemplate;
