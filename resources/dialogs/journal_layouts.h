#pragma once

#include "resources/dialogs/dialog_template.h"

// The controls the three journal pages share, under the same ids.
namespace journal_dialog {
inline constexpr int kGrid = 1003;
inline constexpr int kOnlyExceedances = 1004;  // measurement page only
inline constexpr int kRead = 1006;
inline constexpr int kSave = 1007;
inline constexpr int kAbort = 1020;
inline constexpr int kClear = 1021;
inline constexpr int kProgress = 1022;
inline constexpr int kProgressText = 1023;
inline constexpr int kArchive = 1402;  // the service history's records of the journal
}  // namespace journal_dialog

// The journal choice dialog's check boxes.
namespace clear_journals_dialog {
inline constexpr int kEvents = 1001;
inline constexpr int kMeasurements = 1002;
inline constexpr int kAverages = 1003;
}  // namespace clear_journals_dialog

extern const DialogTemplate kJournalDialogTemplate;
extern const DialogTemplate kMeJournalDialogTemplate;
extern const DialogTemplate kAvJournalDialogTemplate;
extern const DialogTemplate kClearJournalsDialogTemplate;
