#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "modbus/modbus_status.h"

// Building and checking Modbus frames as pure functions of bytes. The two framings differ
// only in the table of functions behind Framing: RTU wraps the request with the unit and
// a CRC, TCP puts a 7-byte header with a transaction id in front of it.
namespace modbus {

inline constexpr uint8_t kReadInputRegisters = 0x04;
inline constexpr uint8_t kWriteSingleRegister = 0x06;
inline constexpr uint8_t kWriteMultipleRegisters = 0x10;
inline constexpr uint8_t kExceptionFlag = 0x80;

inline constexpr uint16_t kMaxReadCount = 125;
inline constexpr uint16_t kMaxWriteCount = 123;
inline constexpr size_t kMaxFrame = 260;  // the longest TCP frame; RTU stays below

struct Request {
    uint8_t unit = 0;
    uint8_t function = 0;
    uint16_t start = 0;
    uint16_t count = 0;             // registers; not used by function 6
    const uint8_t* data = nullptr;  // 6: the value as a native 16-bit number;
                                    // 16: 2 * count bytes in wire order
    uint16_t transaction = 0;       // TCP only
};

// A run of registers that an operation reads or writes.
struct RegisterRange {
    uint16_t start = 0;
    uint16_t count = 0;
};

struct AnswerCheck {
    // Success, a valid exception answer's code, or the check that failed.
    ModbusStatus status = ModbusStatus::TooShort;
    size_t dataOffset = 0;  // where the read data starts, on success
};

struct Framing {
    // Writes the frame and returns the length of the expected answer; 0 when the function
    // is not one of 4, 6 and 16 (nothing is written).
    size_t (*build)(const Request& request, std::vector<uint8_t>& frame);
    AnswerCheck (*check)(const Request& request, const uint8_t* answer, size_t length);
    // The length the answer whose first length bytes are at hand has when whole: RTU from
    // the request (an exception answer, told by its function byte, is 5 bytes), TCP from
    // the header's length field. While those bytes have not come, the least it can have.
    size_t (*wholeLength)(const Request& request, const uint8_t* answer, size_t length);
};

const Framing& RtuFraming();
const Framing& TcpFraming();

// Whether the register count fits the function's protocol limit (reads 1 to 125, writes
// of several registers 1 to 123).
bool CountWithinLimits(const Request& request);

}  // namespace modbus
