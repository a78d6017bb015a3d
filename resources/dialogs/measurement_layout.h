#pragma once

#include "resources/dialogs/dialog_template.h"

// The measurement page's controls.
namespace measurement_dialog {
inline constexpr int kChannelGrid = 1003;
inline constexpr int kEnvironmentGrid = 1006;
inline constexpr int kGraphsPlace = 1007;  // hidden: where the graphs window goes
}  // namespace measurement_dialog

extern const DialogTemplate kMeasurementDialogTemplate;
