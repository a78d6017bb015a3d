#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// How the instrument's fixed registers lay out their values on the wire.
namespace register_layout {

// A 32-bit value travels low register first, each register high byte first: the bytes
// A, B, C, D from the most significant down go out as C, D, A, B.
std::array<uint8_t, 4> LongToRegisters(uint32_t value);
uint32_t LongFromRegisters(const uint8_t* bytes);

// Text in register order, ending at the first zero byte, at most length characters.
std::string TextFromRegisters(const uint8_t* bytes, size_t length);

// The write-lock registers: 0x00, then 0x01 to unlock or 0x00 to lock, then the first 8
// characters of the code, zero-filled to 8 bytes.
std::array<uint8_t, 10> LockRegisters(std::string_view password, bool unlock);

}  // namespace register_layout
