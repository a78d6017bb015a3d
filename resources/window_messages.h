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

// The hot-key message, posted to the main window: wParam the virtual key code, lParam 0.
inline constexpr uint32_t MSG_HOTKEY = 1124;

// Posted to the calibration page by its sub-panels (the first shares its number with the
// hot-key message, which goes to the main window only).
// An additional-parameters dialog changed: wParam holds the bits below.
inline constexpr uint32_t MSG_LOOP_OPTIONS = 1124;
inline constexpr intptr_t kLoopOptionsRestart = 1;  // restart the calibration loop
inline constexpr intptr_t kLoopOptionsSeries = 2;   // rebuild the graph series
// A calibration panel's request did not start: restart the loop.
inline constexpr uint32_t MSG_LOOP_RESTART = 1125;
// A heater-log panel was shown: every other polling of the loop stops.
inline constexpr uint32_t MSG_HEATER_LOG_SHOWN = 1126;
// A heater-log panel asks for the log's graph window.
inline constexpr uint32_t MSG_HEATER_LOG_GRAPH = 1127;

// Messages of the parameter grids. A grid posts the first two to itself once the kit has
// accepted an edit, and the third to its page when the values to write changed.
inline constexpr uint32_t MSG_GRID_VALUE = 2024;    // wParam row, lParam chosen list entry
inline constexpr uint32_t MSG_GRID_CHECK = 2025;    // wParam row, lParam new image index
inline constexpr uint32_t MSG_GRID_CHANGED = 3024;  // wParam 1 when the serial changed

// The command-line client's own message: a stop signal (SIGINT, SIGTERM) arrived, so the
// running poll ends after the cycle under way.
inline constexpr uint32_t MSG_STOP_SIGNAL = 4600;
