#pragma once

#include "resources/dialogs/dialog_template.h"

// The connection settings dialog's controls.
namespace connection_dialog {
inline constexpr int kBaudRate = 1000;
inline constexpr int kSerial = 1001;
inline constexpr int kNetwork = 1002;
inline constexpr int kAddressLabel = 1003;
inline constexpr int kComPort = 1004;
inline constexpr int kPortLabel = 1005;
inline constexpr int kTcpPort = 1006;
inline constexpr int kAddress = 1007;
inline constexpr int kUnitIdLabel = 1008;
inline constexpr int kUnitId = 1009;
inline constexpr int kDevicePath = 1010;  // the device the COM number opens
inline constexpr int kComPortLabel = 1166;
// The serial ports present, by name, and what keeps the chosen one from being opened.
inline constexpr int kAdapterLabel = 1550;
inline constexpr int kAdapterList = 1551;
inline constexpr int kAdapterNote = 1552;
inline constexpr int kBaudRateLabel = 1167;
inline constexpr int kFastPacing = 1190;  // "Быстрый обмен", kept for each link type
}  // namespace connection_dialog

extern const DialogTemplate kConnectionDialogTemplate;
