#pragma once

#include "resources/dialogs/dialog_template.h"

// The main window's controls.
namespace main_dialog {
inline constexpr int kVersion = 1000;
inline constexpr int kTabs = 1001;
inline constexpr int kConnection = 1002;
inline constexpr int kPasswords = 1025;
inline constexpr int kTimer = 1159;
inline constexpr int kPacingStatus = 1190;  // says when the link dropped to standard pacing
// The service history: its window, and the line that tells when it is not kept.
inline constexpr int kHistory = 1400;
inline constexpr int kHistoryStatus = 1401;
}  // namespace main_dialog

extern const DialogTemplate kMainDialogTemplate;

// The tab pages: child dialogs filling the tab control's display area.
extern const DialogTemplate kMeasurementPageTemplate;
extern const DialogTemplate kSensorPageTemplate;
extern const DialogTemplate kTerminalPageTemplate;
extern const DialogTemplate kModbusPageTemplate;
extern const DialogTemplate kCalibrationPageTemplate;
extern const DialogTemplate kEventJournalPageTemplate;
extern const DialogTemplate kMeJournalPageTemplate;
extern const DialogTemplate kAvJournalPageTemplate;
