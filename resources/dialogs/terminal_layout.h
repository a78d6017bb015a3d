#pragma once

#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/dialog_template.h"

// The terminal page's controls.
namespace terminal_dialog {
inline constexpr int kUnnumbered = -1;  // the labels
inline constexpr int kChannel = 1005;
inline constexpr int kSave = 1007;
inline constexpr int kLog = 1141;
inline constexpr int kCommand = 1142;
inline constexpr int kSend = IDOK;  // the default button
inline constexpr int kClear = IDCANCEL;
}  // namespace terminal_dialog

extern const DialogTemplate kTerminalDialogTemplate;
