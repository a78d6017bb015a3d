/*
 * Describes the main window, with its tab control above a row of status texts and buttons, and the
 * eight pages that go into the tabs. The page templates here are empty frames: they give a page
 * its number and size but no controls. Page makes all of them, so the pages share one size and a
 * tab switch does not change the area in use.
 */
#include "resources/dialogs/main_layout.h"

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;

// The bottom row is tightly packed: the status lines end at 76 + 145 = 221 and the first button
// starts at 223, then the buttons follow with gaps of 2. A longer button means moving its
// neighbours.
constexpr ControlTemplate kMainControls[] = {
    {main_dialog::kTabs, Tab, "", 7, 7, 674, 387},
    {main_dialog::kVersion, Static, "версия", 7, 408, 67, 8},
    // Two rare status lines, each shown only while it has something to say.
    {main_dialog::kHistoryStatus, Static, "", 76, 397, 145, 16, control_style::kMultiline},
    {main_dialog::kPacingStatus, Static, "", 76, 413, 145, 16, control_style::kMultiline},
    {main_dialog::kTimer, Button, "Таймер", 223, 406, 100, 13},
    {main_dialog::kHistory, Button, "История", 325, 406, 100, 13},
    {main_dialog::kPasswords, Button, "Пароли", 427, 406, 100, 13},
    {main_dialog::kConnection, Button, "Настройка соединения", 529, 406, 100, 13},
    {IDCANCEL, Button, "Закрыть", 631, 406, 50, 13},
};

// The display area of the tab control, where every page is placed.
constexpr int kPageWidth = 670;
// The page of 670 by 372 has to fit inside the tab control of 674 by 387, which also needs room
// for its tabs. The layouts that fill these pages use the same size.
constexpr int kPageHeight = 372;

constexpr DialogTemplate Page(int id) {
    return {.id = id, .caption = "", .cx = kPageWidth, .cy = kPageHeight, .controls = {}};
}

}  // namespace

const DialogTemplate kMainDialogTemplate{.id = IDD_TARVIKMCSETUP_DIALOG,
                                         .caption = "Tarvik-M Setup",
                                         .cx = 687,
                                         .cy = 430,
                                         .controls = kMainControls};

// A page's number is what it shares with the template that lists its controls, as with
// IDD_MEASUREMENT in measurement_layout.cpp.
const DialogTemplate kMeasurementPageTemplate = Page(IDD_MEASUREMENT);
const DialogTemplate kSensorPageTemplate = Page(IDD_SENSOR);
const DialogTemplate kTerminalPageTemplate = Page(IDD_TERMINAL);
const DialogTemplate kModbusPageTemplate = Page(IDD_MODBUS);
const DialogTemplate kCalibrationPageTemplate = Page(IDD_CALIBRATION);
const DialogTemplate kEventJournalPageTemplate = Page(IDD_EVENT_JOURNAL);
const DialogTemplate kMeJournalPageTemplate = Page(IDD_ME_JOURNAL);
const DialogTemplate kAvJournalPageTemplate = Page(IDD_AV_JOURNAL);
