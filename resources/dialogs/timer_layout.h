/*
 * Shares one set of control ids between the layout table and other code, beside the extern
 * template.
 */
#pragma once

#include "resources/dialogs/dialog_template.h"

// The stopwatch's controls.
namespace timer_dialog {
inline constexpr int kDrawingArea = 1163;
inline constexpr int kStart = 1164;
inline constexpr int kStop = 1165;
inline constexpr int kReset = 1166;
}  // namespace timer_dialog

extern const DialogTemplate kTimerDialogTemplate;
