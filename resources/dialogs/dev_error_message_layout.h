#pragma once

#include "resources/dialogs/dialog_template.h"

// The sensor error window's controls.
namespace dev_error_message_dialog {
inline constexpr int kErrorList = 1118;
}  // namespace dev_error_message_dialog

extern const DialogTemplate kDevErrorMessageDialogTemplate;
