/*
 * Builds the templates of the three journal pages and of the dialog that chooses which journals to
 * clear. The event and averages pages view the same control table, and the measurement page views
 * a copy made at compile time with one more control at its end. A change to the shared table
 * therefore reaches all three pages. The tables have static storage because the templates keep
 * spans of them, not copies.
 */
#include "resources/dialogs/journal_layouts.h"

#include <algorithm>
#include <array>

#include "resources/dialogs/dialog_ids.h"

namespace {

using enum ControlKind;
using namespace journal_dialog;

// Stands in for an id on a label that code has no need to find.
constexpr int kNoId = -1;
constexpr int kPageWidth = 670;
// The bottom row ends at 352 + 13 = 365, and a margin of 7 gives 372.
constexpr int kPageHeight = 372;

// The grid above, the progress at the bottom left, the buttons at the bottom right.
constexpr ControlTemplate kJournalControls[] = {
    {kGrid, ListView, "", 7, 7, 656, 337},
    {kProgress, Progress, "", 7, 352, 110, 13},
    {kProgressText, Static, "", 121, 354, 52, 8},
    {kRead, Button, "Прочитать (F2)", 297, 352, 70, 13},
    {kAbort, Button, "Прервать (ESC)", 369, 352, 70, 13},
    {kClear, Button, "Очистить журналы", 441, 352, 84, 13},
    {kArchive, Button, "Архив", 527, 352, 44, 13},
    {kSave, Button, "Сохранить...", 573, 352, 90, 13},
};

// The measurement page adds its filter beside the progress.
constexpr auto kMeJournalControls = [] {
    // One place more than the shared table: 8 controls make an array of 9, and the size follows
    // when the shared table grows.
    std::array<ControlTemplate, std::size(kJournalControls) + 1> controls{};
    std::ranges::copy(kJournalControls, controls.begin());
    // Takes the last place, which the copy left free. It spans 177 to 293, between the progress
    // text ending at 173 and the read button starting at 297, so widening any of them needs a new
    // fit.
    controls.back() = {kOnlyExceedances, CheckBox, "только превышение порогов", 177, 354, 116, 10};
    return controls;
}();

constexpr ControlTemplate kClearJournalsControls[] = {
    {kNoId, Static, "Выберите журналы для очистки:", 7, 7, 235, 8},
    {clear_journals_dialog::kEvents, CheckBox, "журнал событий", 14, 24, 120, 10},
    {clear_journals_dialog::kMeasurements, CheckBox, "журнал измерений", 14, 40, 120, 10},
    {clear_journals_dialog::kAverages, CheckBox, "журнал усреднений", 14, 56, 120, 10},
    {IDOK, DefaultButton, "OK", 138, 93, 50, 14},
    {IDCANCEL, Button, "Отмена", 192, 93, 50, 14},
};

// Keeps the span as given, so the caller must pass a table with static storage. The caption is
// empty because the result is a page inside the tab control.
constexpr DialogTemplate Page(int id, std::span<const ControlTemplate> controls) {
    return {.id = id, .caption = "", .cx = kPageWidth, .cy = kPageHeight, .controls = controls};
}

}  // namespace

const DialogTemplate kJournalDialogTemplate = Page(IDD_EVENT_JOURNAL, kJournalControls);
const DialogTemplate kMeJournalDialogTemplate = Page(IDD_ME_JOURNAL, kMeJournalControls);
const DialogTemplate kAvJournalDialogTemplate = Page(IDD_AV_JOURNAL, kJournalControls);
const DialogTemplate kClearJournalsDialogTemplate{.id = IDD_CLEAR_JOURNALS,
                                                  .caption = "Очистка журналов",
                                                  .cx = 249,
                                                  .cy = 114,
                                                  .controls = kClearJournalsControls};
