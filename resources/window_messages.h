#pragma once

#include <cstdint>

// Every window message number of the tool, in one place.

// Posted by the engine. Slot n of the device interface's notifications posts
// MSG_LINK_STATE + n.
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

// The hot-key message: wParam the virtual key code, lParam 0.
inline constexpr uint32_t MSG_HOTKEY = 1124;

// Messages of the parameter grids. A grid posts the first two to itself once the kit has
// accepted an edit, and the third to its page when the values to write changed.
inline constexpr uint32_t MSG_GRID_VALUE = 2024;    // wParam row, lParam chosen list entry
inline constexpr uint32_t MSG_GRID_CHECK = 2025;    // wParam row, lParam new image index
inline constexpr uint32_t MSG_GRID_CHANGED = 3024;  // wParam 1 when the serial changed
