#pragma once

#include "resources/dialogs/dialog_template.h"
#include "resources/dialogs/parameter_controls.h"

// The device parameters page's controls.
namespace modbus_dialog {
using namespace parameter_controls;
inline constexpr int kClearJournals = 1019;
inline constexpr int kSetClock = 1024;
}  // namespace modbus_dialog

extern const DialogTemplate kModbusDialogTemplate;
