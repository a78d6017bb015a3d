#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final inversion.
// The frame carries the result low byte first.
namespace crc16 {

struct Tables {
    std::array<uint8_t, 256> high{};  // high byte of the table entry for an index
    std::array<uint8_t, 256> low{};   // low byte of the table entry for an index
};

// The two 256-entry byte tables, computed once at compile time from the polynomial.
constexpr Tables MakeTables() {
    Tables t;
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0xA001U : crc >> 1;
        }
        t.high[i] = static_cast<uint8_t>(crc >> 8);
        t.low[i] = static_cast<uint8_t>(crc & 0xFFU);
    }
    return t;
}

inline constexpr Tables kTables = MakeTables();

}  // namespace crc16

// CRC over length bytes; the low byte of the result is sent first.
uint16_t Crc16(const uint8_t* data, size_t length);
