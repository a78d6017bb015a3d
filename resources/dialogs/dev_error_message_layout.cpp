/*
 * Describes the sensor error window as one bordered list box that fills it up to an even margin.
 */
#include "resources/dialogs/dev_error_message_layout.h"

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;

constexpr ControlTemplate kDevErrorMessageControls[] = {
    {dev_error_message_dialog::kErrorList, ListBox, "", 7, 7, 493, 65, control_style::kBorder},
};

}  // namespace

// The size follows from the list and a margin of 7 on both sides: 7 + 493 + 7 = 507 wide and 7 +
// 65 + 7 = 79 high. Change the list and the window together.
const DialogTemplate kDevErrorMessageDialogTemplate{.id = IDD_DEV_ERROR_MESSAGE,
                                                    .caption = "Ошибки сенсора",
                                                    .cx = 507,
                                                    .cy = 79,
                                                    .controls = kDevErrorMessageControls};
