#pragma once

#include "resources/dialogs/dialog_template.h"

// The service history window: the instruments, and the changes, calibrations and archived
// journal counts of the chosen one, each list with its CSV export.
namespace history_dialog {
inline constexpr int kInstruments = 1410;
inline constexpr int kChanges = 1411;
inline constexpr int kCalibrations = 1412;
inline constexpr int kJournalCounts = 1413;
inline constexpr int kSaveInstruments = 1414;
inline constexpr int kSaveChanges = 1415;
inline constexpr int kSaveCalibrations = 1416;
}  // namespace history_dialog

extern const DialogTemplate kHistoryDialogTemplate;
