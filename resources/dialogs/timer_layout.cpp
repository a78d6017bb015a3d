#include "resources/dialogs/timer_layout.h"

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;
using namespace timer_dialog;
using namespace control_style;

// The drawing area only lends its rectangle: the window paints the time there itself.
constexpr ControlTemplate kTimerControls[] = {
    {kDrawingArea, Static, "", 7, 7, 201, 67, kHidden},
    {kStart, Button, "Старт", 30, 88, 50, 14},
    {kStop, Button, "Стоп", 83, 88, 50, 14},
    {kReset, Button, "Сброс", 136, 88, 50, 14},
};

}  // namespace

const DialogTemplate kTimerDialogTemplate{
    .id = IDD_TIMER, .caption = "Таймер", .cx = 215, .cy = 108, .controls = kTimerControls};
