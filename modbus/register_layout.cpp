/*
 * Converts between native values and register bytes with explicit shifts, so the result does not
 * depend on the host's byte order.
 */
#include "modbus/register_layout.h"

#include <algorithm>

namespace register_layout {

constexpr size_t kPasswordLength = 8;

std::array<uint8_t, 4> LongToRegisters(uint32_t value) {
    // 0x11223344 goes out as 33 44 11 22, and LongFromRegisters reverses it.
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value),
            static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16)};
}

uint32_t LongFromRegisters(const uint8_t* bytes) {
    return uint32_t{bytes[2]} << 24 | uint32_t{bytes[3]} << 16 | uint32_t{bytes[0]} << 8 |
           uint32_t{bytes[1]};
}

std::string TextFromRegisters(const uint8_t* bytes, size_t length) {
    const uint8_t* end = std::find(bytes, bytes + length, 0);
    return std::string(bytes, end);
}

std::array<uint8_t, 10> LockRegisters(std::string_view password, bool unlock) {
    std::array<uint8_t, 10> registers{};
    registers[1] = unlock ? 0x01 : 0x00;
    // A longer password is cut without notice, and a shorter one keeps zeros behind it.
    const size_t used = std::min(password.size(), kPasswordLength);
    std::copy_n(password.begin(), used, registers.begin() + 2);
    return registers;
}

}  // namespace register_layout
