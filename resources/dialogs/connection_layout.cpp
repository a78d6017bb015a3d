/*
 * Lays out the connection settings as a constant table: serial fields, network fields and the unit
 * id are stacked on the left, the list of ports is on the right. The template holds just a view of
 * that table, so the table has static storage and outlives any use of the template. The kGroup
 * flag on the serial radio button starts the group that the network button further down belongs
 * to, so the serial one has to stay first of the two.
 */
#include "resources/dialogs/connection_layout.h"

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;
using namespace connection_dialog;
using namespace control_style;

// The baud rate list packs its four choices into one text with a line feed between neighbours; a
// new rate needs its own separator.
constexpr ControlTemplate kConnectionControls[] = {
    {kSerial, Radio, "Последовательный порт", 17, 17, 120, 10, kGroup},
    {kComPortLabel, Static, "COM-порт соединения", 23, 38, 98, 8},
    {kComPort, Edit, "", 125, 36, 40, 13, kDigits | kBorder},
    {kBaudRateLabel, Static, "Скорость соединения", 23, 59, 98, 8},
    {kBaudRate, DropDownList, "9600\n19200\n38400\n115200", 125, 57, 48, 13},
    {kDevicePath, Static, "", 23, 72, 142, 8, kAlignRight},
    {kNetwork, Radio, "WiFi", 18, 83, 60, 10},
    {kAddressLabel, Static, "IP адрес", 28, 105, 36, 8},
    {kAddress, IpAddress, "", 66, 103, 99, 13},
    {kPortLabel, Static, "Порт", 100, 122, 22, 8},
    {kTcpPort, Edit, "", 125, 120, 40, 13, kDigits | kBorder},
    {kUnitIdLabel, Static, "MODBUD ID прибора", 50, 139, 72, 8},
    {kUnitId, Edit, "", 125, 137, 40, 13, kDigits | kBorder},
    {kFastPacing, CheckBox, "Быстрый обмен", 17, 153, 120, 10},
    {IDOK, DefaultButton, "OK", 78, 166, 50, 14},
    {IDCANCEL, Button, "Отмена", 132, 166, 50, 14},
    {kAdapterLabel, Static, "Порты в системе", 195, 8, 210, 8},
    {kAdapterList, ListBox, "", 195, 18, 210, 104, kBorder},
    {kAdapterNote, Static, "", 195, 126, 210, 52, kMultiline},
};

}  // namespace

// The right-hand column ends at 195 + 210 = 405, which leaves a margin of 7 in the width of 412.
const DialogTemplate kConnectionDialogTemplate{.id = IDD_CONNECTION,
                                               .caption = "Настройка соединения",
                                               .cx = 412,
                                               .cy = 186,
                                               .controls = kConnectionControls};
