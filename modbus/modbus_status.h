#pragma once

#include <cstdint>

// The one-byte result of a Modbus transaction or a text exchange. 0x01 to 0x7F are the
// device's exception codes; other values in that range may occur besides the named ones.
enum class ModbusStatus : uint8_t {
    Success = 0x00,
    IllegalFunction = 0x01,  // also: a function other than 4, 6 or 16 was asked for
    IllegalDataAddress = 0x02,
    IllegalDataValue = 0x03,  // also: a register count beyond the protocol's limits
    Busy = 0x05,              // acknowledge: the device is busy, the caller may ask again
    GatewayTargetFailed = 0x0B,
    NotOpen = 0x80,
    LinkFailure = 0x81,  // a serial write or read failed

    // Answer checks: they decide between reading on and the next attempt and never reach
    // the caller of a transaction.
    TooShort = 0x83,
    WrongUnit = 0x84,
    WrongLength = 0x85,
    WrongCount = 0x86,
    WrongCrc = 0x87,
    WrongFunction = 0x88,
    WrongStart = 0x89,
    WrongTransaction = 0x8A,
    WrongProtocol = 0x8B,

    NoAnswer = 0xFF,  // no valid answer after the last attempt
};
