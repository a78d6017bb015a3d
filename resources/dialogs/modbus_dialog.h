/*
 * Fixes the control ids of the device parameters page and declares its template. It defines names
 * that modbus_layout.h defines too, so a source file can include just one of the two.
 */
#pragma once

#include "resources/dialogs/dialog_template.h"

// The device parameters page's controls.
namespace modbus_dialog {
inline constexpr int kWriteGrid = 1003;
inline constexpr int kInfoGrid = 1004;
inline constexpr int kRead = 1006;
inline constexpr int kWrite = 1007;
inline constexpr int kLoadProfile = 1008;
inline constexpr int kSaveProfile = 1009;
inline constexpr int kSerialIncrement = 1010;
inline constexpr int kClearJournals = 1019;
inline constexpr int kSetClock = 1024;
}  // namespace modbus_dialog

extern const DialogTemplate kModbusDialogTemplate;
