#pragma once

#include "resources/dialogs/dialog_template.h"
#include "resources/dialogs/parameter_controls.h"

// The sensor parameters page's controls.
namespace sensor_dialog {
using namespace parameter_controls;
inline constexpr int kChannelLabel = -1;  // the static text every dialog leaves unnumbered
inline constexpr int kChannel = 1005;
}  // namespace sensor_dialog

extern const DialogTemplate kSensorDialogTemplate;
