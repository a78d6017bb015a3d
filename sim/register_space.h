#pragma once

#include <cstdint>
#include <span>

namespace sim {

// The instrument's registers as the Modbus server sees them. Input registers (read with
// function 4) and the registers written with functions 6 and 16 are one space: the
// instrument reads back what it is written. Callers keep start + size within 65536.
class RegisterSpace {
public:
    virtual ~RegisterSpace() = default;

    // Fills values from start on; returns 0, or an exception code and leaves values alone.
    virtual uint8_t Read(uint16_t start, std::span<uint16_t> values) = 0;
    // Stores values from start on; returns 0, or an exception code and changes nothing.
    virtual uint8_t Write(uint16_t start, std::span<const uint16_t> values) = 0;
};

}  // namespace sim
