#pragma once

#include <cstdint>

// Messages of the parameter grids. A grid posts the first two to itself once the kit has
// accepted an edit, and the third to its page when the values to write changed.
inline constexpr uint32_t MSG_GRID_VALUE = 2024;    // wParam row, lParam chosen list entry
inline constexpr uint32_t MSG_GRID_CHECK = 2025;    // wParam row, lParam new image index
inline constexpr uint32_t MSG_GRID_CHANGED = 3024;  // wParam 1 when the serial changed
