/*
 * Converts between byte buffers and numbers in two byte orders: high byte first for words on the
 * link, low byte first inside memory blocks. The float functions go through the 32-bit ones, so a
 * bit pattern passes unchanged. The functions that take an offset do not check it: the caller
 * guarantees that the whole number lies inside the span.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

// Modbus words travel big-endian.
inline uint16_t WordAt(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

inline void PutWord(std::vector<uint8_t>& out, uint16_t word) {
    out.push_back(static_cast<uint8_t>(word >> 8));
    out.push_back(static_cast<uint8_t>(word & 0xFF));
}

// Numbers inside the instrument's memory blocks are little-endian.

inline uint16_t LoadLe16(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline uint32_t LoadLe32(std::span<const uint8_t> bytes, size_t offset) {
    // Each byte is widened before its shift: a byte of 0x80 or more shifted by 24 as an int would
    // reach the sign bit.
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

inline float LoadLeFloat(std::span<const uint8_t> bytes, size_t offset) {
    return std::bit_cast<float>(LoadLe32(bytes, offset));
}

inline void StoreLe16(std::span<uint8_t> bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreLe32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        // 0x00010203 is laid down as 03 02 01 00.
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline void StoreLeFloat(std::span<uint8_t> bytes, size_t offset, float value) {
    StoreLe32(bytes, offset, std::bit_cast<uint32_t>(value));
}

// A 32-bit float whose bits are all ones stands for "no value" in instrument blocks.
inline constexpr uint32_t kAbsentBits = 0xFFFFFFFF;

inline bool IsAbsent(float value) {
    // The pattern is a NaN, which equals nothing, not even itself, so the bits are compared.
    return std::bit_cast<uint32_t>(value) == kAbsentBits;
}

}  // namespace sim
