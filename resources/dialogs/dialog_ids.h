#pragma once

// Dialog resource numbers.
inline constexpr int IDD_TARVIKMCSETUP_DIALOG = 102;
inline constexpr int IDD_CONNECTION = 131;
inline constexpr int IDD_PASSWORDS = 134;
inline constexpr int IDD_CLEAR_JOURNALS = 136;
inline constexpr int IDD_MEASUREMENT = 139;
inline constexpr int IDD_SENSOR = 141;
inline constexpr int IDD_EVENT_JOURNAL = 143;
inline constexpr int IDD_CALIBRATION = 154;
inline constexpr int IDD_DEV_ERROR_MESSAGE = 196;
inline constexpr int IDD_MODBUS = 197;
inline constexpr int IDD_ME_JOURNAL = 199;
inline constexpr int IDD_AV_JOURNAL = 200;
inline constexpr int IDD_TERMINAL = 205;
inline constexpr int IDD_TIMER = 209;

// Command ids every dialog shares.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
