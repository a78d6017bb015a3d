/*
 * Exports the reference gas dialog's template with the ids of its six edits and its units list.
 */
#pragma once

#include "resources/dialogs/dialog_template.h"

// The reference gas dialog's controls.
namespace reference_gas_dialog {
inline constexpr int kAnalyte = 1602;
inline constexpr int kConcentration = 1603;
inline constexpr int kUnits = 1604;
inline constexpr int kCylinder = 1605;
inline constexpr int kExpires = 1606;
inline constexpr int kTechnician = 1607;
// Placed between kCylinder and kExpires on screen, despite its number.
inline constexpr int kCertificate = 1608;
}  // namespace reference_gas_dialog

extern const DialogTemplate kReferenceGasDialogTemplate;
