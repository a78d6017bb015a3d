#include "resources/dialogs/history_layout.h"

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;
using namespace history_dialog;

constexpr int kNoId = -1;

// Three lists one above the other, each with its caption and its export button on the line
// above it; the journal counts beside the calibrations.
constexpr ControlTemplate kHistoryControls[] = {
    {kNoId, Static, "Приборы", 7, 9, 120, 8},
    {kSaveInstruments, Button, "Сохранить...", 493, 5, 60, 13},
    {kInstruments, ListView, "", 7, 20, 546, 82},
    {kNoId, Static, "Изменения", 7, 111, 120, 8},
    {kSaveChanges, Button, "Сохранить...", 493, 107, 60, 13},
    {kChanges, ListView, "", 7, 122, 546, 98},
    {kNoId, Static, "Калибровки", 7, 229, 120, 8},
    {kSaveCalibrations, Button, "Сохранить...", 307, 225, 60, 13},
    {kCalibrations, ListView, "", 7, 240, 360, 66},
    {kNoId, Static, "Архив журналов", 375, 229, 120, 8},
    {kJournalCounts, Static, "", 375, 242, 178, 30, control_style::kMultiline},
    {IDCANCEL, Button, "Закрыть", 503, 312, 50, 13},
};

}  // namespace

const DialogTemplate kHistoryDialogTemplate{.id = IDD_HISTORY,
                                            .caption = "История обслуживания",
                                            .cx = 560,
                                            .cy = 332,
                                            .controls = kHistoryControls};
