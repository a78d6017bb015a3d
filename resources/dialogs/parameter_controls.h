#pragma once

// The controls the device and sensor parameters pages share, under the same ids.
namespace parameter_controls {
inline constexpr int kWriteGrid = 1003;
inline constexpr int kInfoGrid = 1004;
inline constexpr int kRead = 1006;
inline constexpr int kWrite = 1007;
inline constexpr int kLoadProfile = 1008;
inline constexpr int kSaveProfile = 1009;
inline constexpr int kSerialIncrement = 1010;
}  // namespace parameter_controls
