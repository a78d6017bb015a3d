/*
 * Numbers the dialog templates, which carry these values in their id field, and adds the two
 * button ids that dialogs have in common. A number names a dialog rather than one template: a tab
 * page can be described as an empty frame in main_layout.cpp and with its controls in a layout
 * file of its own, both under the same number.
 */
#pragma once

// Dialog resource numbers.
inline constexpr int IDD_TARVIKMCSETUP_DIALOG = 102;
inline constexpr int IDD_CONNECTION = 131;
inline constexpr int IDD_PASSWORDS = 134;
inline constexpr int IDD_CLEAR_JOURNALS = 136;
// Carried by both kMeasurementPageTemplate and kMeasurementDialogTemplate, which also agree on the
// size of 670 by 372.
inline constexpr int IDD_MEASUREMENT = 139;
inline constexpr int IDD_SENSOR = 141;
inline constexpr int IDD_EVENT_JOURNAL = 143;
inline constexpr int IDD_CALIBRATION = 154;
inline constexpr int IDD_INTDLG_ELCHEM = 156;
inline constexpr int IDD_INTDLG_EMPTY = 158;
inline constexpr int IDD_INTDLG_TCATBRDG = 160;
inline constexpr int IDD_INTDLG_SEMI = 162;
inline constexpr int IDD_MORELOOP_SEMI = 164;
inline constexpr int IDD_CALIB_CV = 166;
inline constexpr int IDD_CALIB_SEMI = 168;
inline constexpr int IDD_MORELOOP_ELCHEM = 170;
inline constexpr int IDD_MORELOOP_TCATBRDG = 172;
inline constexpr int IDD_CALIB_SELECT_SEMI = 174;
inline constexpr int IDD_CALIB_TEM_SEMI = 176;
inline constexpr int IDD_INTDLG_SELECT_SEMI = 178;
inline constexpr int IDD_INTDLG_SEMI_LOG = 180;
inline constexpr int IDD_CALIB_SELECT_TCATPWR = 182;
inline constexpr int IDD_CALIB_TEM_TCATPWR = 184;
inline constexpr int IDD_MORELOOP_TCATPWR = 186;
inline constexpr int IDD_CALIB_TCATPWR = 188;
inline constexpr int IDD_INTDLG_SELECT_TCATPWR = 190;
inline constexpr int IDD_INTDLG_TCATPWR = 192;
inline constexpr int IDD_INTDLG_TCATPWR_LOG = 194;
inline constexpr int IDD_DEV_ERROR_MESSAGE = 196;
inline constexpr int IDD_MODBUS = 197;
inline constexpr int IDD_ME_JOURNAL = 199;
inline constexpr int IDD_AV_JOURNAL = 200;
inline constexpr int IDD_INTDLG_OPTO = 203;
inline constexpr int IDD_TERMINAL = 205;
inline constexpr int IDD_INTDLG_ELCHEM_POLY = 207;
inline constexpr int IDD_INTDLG_OKSIK = 208;
inline constexpr int IDD_TIMER = 209;
inline constexpr int IDD_HISTORY = 1403;
inline constexpr int IDD_REFERENCE_GAS = 1600;

// Command ids every dialog shares.
inline constexpr int IDOK = 1;
// The button with this id reads as cancel in the connection and journal-clearing dialogs but as
// close in the main and history windows. Both shared ids have their usual Win32 values.
inline constexpr int IDCANCEL = 2;
