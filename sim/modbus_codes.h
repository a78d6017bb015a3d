#pragma once

#include <cstddef>
#include <cstdint>

// Function codes, exception codes and size limits of the simulated instrument's Modbus side.
namespace sim {

inline constexpr uint8_t kReadInputRegisters = 0x04;
inline constexpr uint8_t kWriteSingleRegister = 0x06;
inline constexpr uint8_t kWriteMultipleRegisters = 0x10;
inline constexpr uint8_t kExceptionFlag = 0x80;

inline constexpr uint8_t kIllegalFunction = 0x01;
inline constexpr uint8_t kIllegalDataAddress = 0x02;
inline constexpr uint8_t kIllegalDataValue = 0x03;

// Register counts one request may carry: an answer PDU holds at most 253 bytes.
inline constexpr uint16_t kMaxReadCount = 125;
inline constexpr uint16_t kMaxWriteCount = 123;

inline constexpr size_t kMaxPdu = 253;
inline constexpr size_t kMaxRtuFrame = 256;  // unit + PDU + CRC
inline constexpr size_t kRtuChecksumLength = 2;
inline constexpr size_t kMbapLength = 7;  // transaction, protocol, length, unit

// Sensor text lines share the link: "@" first, CR LF last, at most this many bytes in all.
inline constexpr uint8_t kLineStart = '@';
inline constexpr size_t kMaxTextLine = 256;

}  // namespace sim
