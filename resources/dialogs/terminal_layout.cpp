#include "resources/dialogs/terminal_layout.h"

namespace {

using enum ControlKind;
using namespace terminal_dialog;

// The log above; the channel, the command and the buttons in one row below it.
constexpr ControlTemplate kTerminalControls[] = {
    {kLog, ListView, "", 7, 7, 656, 337},
    {kUnnumbered, Static, "Канал", 7, 354, 22, 8},
    {kChannel, DropDownList, "1\n2\n3\n4\n5\n6\n7\n8", 31, 352, 29, 13},
    {kUnnumbered, Static, "@", 68, 354, 8, 8, control_style::kAlignRight},
    {kCommand, Edit, "", 77, 352, 306, 13},
    {kSend, DefaultButton, "Отправить", 389, 352, 90, 13},
    {kClear, Button, "Очистить", 481, 352, 90, 13},
    {kSave, Button, "Сохранить", 573, 352, 90, 13},
};

}  // namespace

const DialogTemplate kTerminalDialogTemplate{
    .id = IDD_TERMINAL, .caption = "", .cx = 670, .cy = 372, .controls = kTerminalControls};
