/*
 * Places two grids side by side on the measurement page and reserves the area below them for the
 * graphs.
 */
#include "resources/dialogs/measurement_layout.h"

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;
using namespace measurement_dialog;

// The graphs place is a hidden label whose rectangle alone matters, so its text is not seen;
// moving it moves the graphs.
constexpr ControlTemplate kMeasurementControls[] = {
    {kChannelGrid, ListView, "", 7, 7, 421, 125},
    {kEnvironmentGrid, ListView, "", 438, 7, 225, 125},
    {kGraphsPlace, Static, "graphs place", 7, 140, 656, 225, control_style::kHidden},
};

}  // namespace

const DialogTemplate kMeasurementDialogTemplate{
    .id = IDD_MEASUREMENT, .caption = "", .cx = 670, .cy = 372, .controls = kMeasurementControls};
