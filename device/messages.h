#pragma once

#include <cstdint>

// Window messages posted by the engine. Slot n of the device interface's notifications
// posts MSG_LINK_STATE + n.
inline constexpr uint32_t MSG_ENGINE_STATE = 4024;  // wParam old engineState, lParam new

inline constexpr uint32_t MSG_LINK_STATE = 4124;
inline constexpr uint32_t MSG_SENSOR_DATA = 4125;
inline constexpr uint32_t MSG_DEVICE_DATA = 4126;
inline constexpr uint32_t MSG_WRITE_STATUS = 4127;
inline constexpr uint32_t MSG_EVENT_JOURNAL_STATE = 4128;
inline constexpr uint32_t MSG_EVENT_JOURNAL_RECORDS = 4129;
inline constexpr uint32_t MSG_ME_JOURNAL_STATE = 4130;
inline constexpr uint32_t MSG_ME_JOURNAL_RECORDS = 4131;
inline constexpr uint32_t MSG_AV_JOURNAL_STATE = 4132;
inline constexpr uint32_t MSG_AV_JOURNAL_RECORDS = 4133;
inline constexpr uint32_t MSG_MEASUREMENTS = 4134;
inline constexpr uint32_t MSG_INTLOG = 4135;    // wParam the notification's argument
inline constexpr uint32_t MSG_TERMINAL = 4136;  // wParam the notification's argument
