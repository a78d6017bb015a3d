/*
 * Checks, without any link, the bytes of Modbus requests, the verdict on answers, the expected
 * answer lengths and the order of bytes in registers. The framing tests are tables whose rows go
 * through TcpFraming() or RtuFraming(), so both framings face the same three basic requests. For a
 * request, build gives the frame and the length of a good answer, wholeLength gives the length to
 * wait for while bytes still arrive, and check judges what came. The tables copy the shared
 * requests when they are initialised, so those must stay defined above them. The last tests cover
 * register_layout, which converts between values and register bytes.
 */
#include "modbus/modbus_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "modbus/register_layout.h"

namespace {

using Bytes = std::vector<uint8_t>;
using modbus::Request;
using S = ModbusStatus;

// Being native, the value lies in memory as 05 00 on a little-endian machine, while the frame
// carries 00 05. It is a namespace constant because kWriteOne keeps a pointer to it.
const uint16_t kFive = 5;  // the value of the function 6 requests, native byte order
// Already in wire order, unlike kFive: build copies these bytes into the frame as they stand. They
// are the long 0x00010002, low register first.
const Bytes kDateData = {0x00, 0x02, 0x00, 0x01};

// The fields are unit, function, start, count, data and transaction. A read has no data, and the
// transaction shows up in TCP frames only.
const Request kRead{1, modbus::kReadInputRegisters, 0x0800, 2, nullptr, 1};
const Request kWriteOne{
    1, modbus::kWriteSingleRegister, 0x2007, 1, reinterpret_cast<const uint8_t*>(&kFive), 1};
const Request kWriteMany{1, modbus::kWriteMultipleRegisters, 0x0800, 2, kDateData.data(), 1};

struct BuildCase {
    const char* name;
    bool tcp;
    Request request;
    Bytes frame;
    // What build returns: the length of a good answer, not that of the request. The read of 2
    // registers gives 3 + 4 + 2 = 9 bytes on RTU and 9 + 4 = 13 on TCP; an unknown function gives
    // 0 and an empty frame.
    size_t answerLength;
};

// An RTU frame ends with its CRC, low byte first. A TCP frame has none and starts with
// transaction, protocol 0 and a length that counts from the unit on: for the write of two
// registers 1 + 1 + 2 + 2 + 1 + 4 = 11, or 0x0B.
const BuildCase kBuildCases[] = {
    {"rtu read", false, kRead, {0x01, 0x04, 0x08, 0x00, 0x00, 0x02, 0x73, 0xAB}, 9},
    {"tcp read",
     true,
     kRead,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x04, 0x08, 0x00, 0x00, 0x02},
     13},
    {"rtu write one", false, kWriteOne, {0x01, 0x06, 0x20, 0x07, 0x00, 0x05, 0xF3, 0xC8}, 8},
    {"tcp write one",
     true,
     Request{1, 6, 0x2007, 1, kWriteOne.data, 0x1234},
     {0x12, 0x34, 0x00, 0x00, 0x00, 0x06, 0x01, 0x06, 0x20, 0x07, 0x00, 0x05},
     12},
    {"rtu write many",
     false,
     kWriteMany,
     {0x01, 0x10, 0x08, 0x00, 0x00, 0x02, 0x04, 0x00, 0x02, 0x00, 0x01, 0xF4, 0x6F},
     8},
    {"tcp write many",
     true,
     Request{1, 16, 0x0800, 2, kDateData.data(), 2},
     {0x00, 0x02, 0x00, 0x00, 0x00, 0x0B, 0x01, 0x10, 0x08, 0x00, 0x00, 0x02, 0x04, 0x00, 0x02,
      0x00, 0x01},
     12},
    {"rtu unknown function", false, Request{1, 3, 0x0800, 2, nullptr, 0}, {}, 0},
    {"tcp unknown function", true, Request{1, 3, 0x0800, 2, nullptr, 1}, {}, 0},
};

TEST(ModbusFrame, BuildsRequestsAndTheirAnswerLengths) {
    for (const auto& c : kBuildCases) {
        const modbus::Framing& framing = c.tcp ? modbus::TcpFraming() : modbus::RtuFraming();
        Bytes frame = {0xEE};  // leftovers of an earlier frame must go
        EXPECT_EQ(framing.build(c.request, frame), c.answerLength) << c.name;
        EXPECT_EQ(frame, c.frame) << c.name;
    }
}

// One answer as it came from the wire and the verdict on it. In rows that fail, dataOffset is a
// mere filler and is not compared.
struct CheckCase {
    const char* name;
    bool tcp;
    Request request;
    Bytes answer;
    ModbusStatus status;
    size_t dataOffset;
};

// Most rows change one thing in a good answer. "rtu other unit" keeps the CRC of the answer from
// unit 1 and still expects WrongUnit, so the unit is judged before the CRC. A write of one
// register succeeds even if another value is echoed; only its start is compared. An exception has
// the function with bit 0x80 set and then a code: 2 becomes IllegalDataAddress and 0x0B
// GatewayTargetFailed, while code 0 is no exception and gives WrongFunction.
const CheckCase kCheckCases[] = {
    {"rtu read",
     false,
     kRead,
     {0x01, 0x04, 0x04, 0x12, 0x34, 0x56, 0x78, 0x80, 0xB0},
     S::Success,
     3},
    {"rtu too short", false, kRead, {0x01, 0x04, 0x04, 0x12}, S::TooShort, 0},
    {"rtu other unit",
     false,
     kRead,
     {0x02, 0x04, 0x04, 0x12, 0x34, 0x56, 0x78, 0x80, 0xB0},
     S::WrongUnit,
     0},
    {"rtu partial", false, kRead, {0x01, 0x04, 0x04, 0x12, 0x34, 0x56}, S::WrongLength, 0},
    {"rtu over-long",
     false,
     kRead,
     {0x01, 0x04, 0x04, 0x12, 0x34, 0x56, 0x78, 0x80, 0xB0, 0x00},
     S::WrongLength,
     0},
    {"rtu byte count",
     false,
     kRead,
     {0x01, 0x04, 0x02, 0x12, 0x34, 0x56, 0x78, 0x08, 0xB0},
     S::WrongCount,
     0},
    {"rtu crc",
     false,
     kRead,
     {0x01, 0x04, 0x04, 0x12, 0x34, 0x56, 0x78, 0x80, 0xB1},
     S::WrongCrc,
     0},
    {"rtu foreign function",
     false,
     kRead,
     {0x01, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78, 0x81, 0x07},
     S::WrongFunction,
     0},
    {"rtu exception", false, kRead, {0x01, 0x84, 0x02, 0xC2, 0xC1}, S::IllegalDataAddress, 0},
    {"rtu exception gateway",
     false,
     kRead,
     {0x01, 0x84, 0x0B, 0x02, 0xC7},
     S::GatewayTargetFailed,
     0},
    {"rtu exception crc", false, kRead, {0x01, 0x84, 0x02, 0xC2, 0xC2}, S::WrongCrc, 0},
    {"rtu exception code 0", false, kRead, {0x01, 0x84, 0x00, 0x43, 0x00}, S::WrongFunction, 0},
    {"rtu write one",
     false,
     kWriteOne,
     {0x01, 0x06, 0x20, 0x07, 0x00, 0x05, 0xF3, 0xC8},
     S::Success,
     3},
    {"rtu write one other value",
     false,
     kWriteOne,
     {0x01, 0x06, 0x20, 0x07, 0x00, 0x06, 0xB3, 0xC9},
     S::Success,
     3},
    {"rtu write one start",
     false,
     kWriteOne,
     {0x01, 0x06, 0x20, 0x08, 0x00, 0x05, 0xC3, 0xCB},
     S::WrongStart,
     0},
    {"rtu write many",
     false,
     kWriteMany,
     {0x01, 0x10, 0x08, 0x00, 0x00, 0x02, 0x43, 0xA8},
     S::Success,
     3},
    {"rtu write many start",
     false,
     kWriteMany,
     {0x01, 0x10, 0x08, 0x01, 0x00, 0x02, 0x12, 0x68},
     S::WrongStart,
     0},
    {"rtu write many count",
     false,
     kWriteMany,
     {0x01, 0x10, 0x08, 0x00, 0x00, 0x03, 0x82, 0x68},
     S::WrongCount,
     0},
    {"rtu write many crc",
     false,
     kWriteMany,
     {0x01, 0x10, 0x08, 0x00, 0x00, 0x02, 0x43, 0xA9},
     S::WrongCrc,
     0},
    {"rtu write many busy", false, kWriteMany, {0x01, 0x90, 0x05, 0x8C, 0x03}, S::Busy, 0},

    {"tcp read",
     true,
     kRead,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x01, 0x04, 0x04, 0x12, 0x34, 0x56, 0x78},
     S::Success,
     9},
    {"tcp too short",
     true,
     kRead,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x01, 0x04},
     S::TooShort,
     0},
    {"tcp stale transaction",
     true,
     kRead,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01, 0x04, 0x04, 0x12, 0x34, 0x56, 0x78},
     S::WrongTransaction,
     0},
    {"tcp protocol",
     true,
     kRead,
     {0x00, 0x01, 0x00, 0x01, 0x00, 0x07, 0x01, 0x04, 0x04, 0x12, 0x34, 0x56, 0x78},
     S::WrongProtocol,
     0},
    {"tcp other unit",
     true,
     kRead,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x02, 0x04, 0x04, 0x12, 0x34, 0x56, 0x78},
     S::WrongUnit,
     0},
    {"tcp length field",
     true,
     kRead,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x01, 0x04, 0x04, 0x12, 0x34, 0x56, 0x78},
     S::WrongLength,
     0},
    {"tcp partial",
     true,
     kRead,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x01, 0x04, 0x04, 0x12},
     S::WrongLength,
     0},
    {"tcp byte count",
     true,
     kRead,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x01, 0x04, 0x02, 0x12, 0x34, 0x56, 0x78},
     S::WrongCount,
     0},
    {"tcp foreign function",
     true,
     kRead,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x01, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78},
     S::WrongFunction,
     0},
    {"tcp exception",
     true,
     kRead,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0x84, 0x0B},
     S::GatewayTargetFailed,
     0},
    {"tcp exception length field",
     true,
     kRead,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x01, 0x84, 0x02},
     S::WrongLength,
     0},
    {"tcp write one",
     true,
     kWriteOne,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x06, 0x20, 0x07, 0x00, 0x05},
     S::Success,
     9},
    {"tcp write one start",
     true,
     kWriteOne,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x06, 0x20, 0x08, 0x00, 0x05},
     S::WrongStart,
     0},
    {"tcp write many",
     true,
     kWriteMany,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x10, 0x08, 0x00, 0x00, 0x02},
     S::Success,
     9},
    {"tcp write many count",
     true,
     kWriteMany,
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x10, 0x08, 0x00, 0x00, 0x03},
     S::WrongCount,
     0},
};

TEST(ModbusFrame, ChecksAnswers) {
    for (const auto& c : kCheckCases) {
        const modbus::Framing& framing = c.tcp ? modbus::TcpFraming() : modbus::RtuFraming();
        const modbus::AnswerCheck check =
            framing.check(c.request, c.answer.data(), c.answer.size());
        // Compared as integers so that a failure prints the two numbers.
        EXPECT_EQ(static_cast<int>(check.status), static_cast<int>(c.status)) << c.name;
        if (c.status == S::Success) {
            EXPECT_EQ(check.dataOffset, c.dataOffset) << c.name;
        }
    }
}

// The length an answer has when whole, from the bytes at hand: what fast pacing waits for.
TEST(ModbusFrame, AnswerLengthFollowsFromTheRequestOrTheHeader) {
    // The lengths for these follow from two bytes per register: 32 registers give 3 + 64 + 2 = 69
    // bytes on RTU; 112 registers give 3 + 224 + 2 = 229 on RTU and 9 + 224 = 233 on TCP.
    const Request read32{1, modbus::kReadInputRegisters, 0x1400, 32, nullptr, 7};
    const Request read7Records{1, modbus::kReadInputRegisters, 0x7004, 112, nullptr, 7};
    struct Case {
        const char* name;
        bool tcp;
        Request request;
        Bytes answer;  // the first bytes that have arrived
        // The length of the whole answer, counted from its first byte, not the number of bytes
        // still to come.
        size_t whole;
    };
    // On RTU the request sets the length, whatever byte count has arrived, until the function byte
    // shows an exception, which is 5 bytes long. On TCP the header decides: with fewer than 6
    // bytes the result is 7, afterwards it is 6 plus the length field. So 0x00E3 gives 6 + 227 =
    // 233, 0x0100 gives 262 even for another transaction, and an empty length gives 6.
    const Case cases[] = {
        {"rtu read, nothing yet", false, kRead, {}, 9},
        {"rtu read, unit only", false, kRead, {0x01}, 9},
        {"rtu read of 2", false, kRead, {0x01, 0x04}, 9},
        {"rtu read of 32", false, read32, {0x01, 0x04, 0x40}, 69},
        {"rtu read of 7 records", false, read7Records, {0x01, 0x04}, 229},
        {"rtu read, byte count saying less", false, kRead, {0x01, 0x04, 0x02}, 9},
        {"rtu read exception", false, kRead, {0x01, 0x84}, 5},
        {"rtu write one", false, kWriteOne, {0x01, 0x06}, 8},
        {"rtu write one exception", false, kWriteOne, {0x01, 0x86, 0x02}, 5},
        {"rtu write many", false, kWriteMany, {0x01, 0x10, 0x08}, 8},
        {"rtu write many exception", false, kWriteMany, {0x01, 0x90}, 5},
        {"rtu foreign function", false, kRead, {0x01, 0x03}, 9},
        {"tcp, nothing yet", true, kRead, {}, 7},
        {"tcp, five header bytes", true, kRead, {0x00, 0x01, 0x00, 0x00, 0x00}, 7},
        {"tcp read of 2", true, kRead, {0x00, 0x01, 0x00, 0x00, 0x00, 0x07}, 13},
        {"tcp read of 7 records", true, read7Records, {0x00, 0x07, 0x00, 0x00, 0x00, 0xE3}, 233},
        {"tcp exception", true, kRead, {0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0x84}, 9},
        {"tcp write", true, kWriteMany, {0x00, 0x01, 0x00, 0x00, 0x00, 0x06}, 12},
        {"tcp, another transaction's length",
         true,
         kRead,
         {0x00, 0x00, 0x00, 0x00, 0x01, 0x00},
         262},
        {"tcp, empty length", true, kRead, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00}, 6},
    };
    for (const Case& c : cases) {
        const modbus::Framing& framing = c.tcp ? modbus::TcpFraming() : modbus::RtuFraming();
        EXPECT_EQ(framing.wholeLength(c.request, c.answer.data(), c.answer.size()), c.whole)
            << c.name;
    }
}

TEST(ModbusFrame, CountsBeyondTheProtocolLimitsAreRefused) {
    struct Case {
        uint8_t function;
        uint16_t count;
        bool allowed;
    };
    // The limits keep an RTU frame within 256 bytes. A read answer of 125 registers has 3 + 250 +
    // 2 = 255 bytes, and one of 126 would have 257; a write of 123 has 7 + 246 + 2 = 255, and one
    // of 124 would have 257. Function 6 writes one register by definition, so its count is not
    // looked at.
    const Case cases[] = {{4, 0, false},   {4, 1, true},     {4, 125, true}, {4, 126, false},
                          {16, 123, true}, {16, 124, false}, {16, 0, false}, {6, 0, true}};
    for (const auto& c : cases) {
        // The data pointer is null even for the writes, as the limits depend on function and count
        // alone.
        const Request request{1, c.function, 0, c.count, nullptr, 0};
        // The function is widened to int because a uint8_t would be printed as a character.
        EXPECT_EQ(modbus::CountWithinLimits(request), c.allowed)
            << int{c.function} << " x " << c.count;
    }
}

// Only the two registers change places; within a register the high byte still comes first. So
// 0xA1B2C3D4 travels as C3 D4, then A1 B2, and reading those bytes back gives the same value.
TEST(RegisterLayout, LongTravelsLowRegisterFirst) {
    EXPECT_EQ(register_layout::LongToRegisters(0x00010002), (std::array<uint8_t, 4>{0, 2, 0, 1}));
    EXPECT_EQ(register_layout::LongToRegisters(0xA1B2C3D4),
              (std::array<uint8_t, 4>{0xC3, 0xD4, 0xA1, 0xB2}));
    const uint8_t wire[] = {0xC3, 0xD4, 0xA1, 0xB2};
    EXPECT_EQ(register_layout::LongFromRegisters(wire), 0xA1B2C3D4U);
}

// The ten bytes fill five registers: the first holds 1 for true and 0 for false, and the other
// four hold the characters. A longer code is cut without an error, here losing '8' and '9', and a
// shorter one is padded so that the block keeps its size.
TEST(RegisterLayout, LockCarriesAtMostEightCharactersZeroFilled) {
    using Ten = std::array<uint8_t, 10>;
    EXPECT_EQ(register_layout::LockRegisters("0123456789", true),
              (Ten{0x00, 0x01, '0', '1', '2', '3', '4', '5', '6', '7'}));
    EXPECT_EQ(register_layout::LockRegisters("abc", true),
              (Ten{0x00, 0x01, 'a', 'b', 'c', 0, 0, 0, 0, 0}));
    EXPECT_EQ(register_layout::LockRegisters("abc", false),
              (Ten{0x00, 0x00, 'a', 'b', 'c', 0, 0, 0, 0, 0}));
}

TEST(RegisterLayout, TextEndsAtTheFirstZeroOrTheLength) {
    // The 'x' behind the zero shows that the text stops there instead of skipping the zero.
    const uint8_t shortText[16] = {'V', '2', '.', '1', 0, 'x'};
    EXPECT_EQ(register_layout::TextFromRegisters(shortText, 16), "V2.1");
    // The array has 17 elements because the literal brings its own terminating zero. Only 16 are
    // passed on, so here the length ends the text and no zero is seen.
    const uint8_t full[17] = "ABCDEFGHIJKLMNOP";
    EXPECT_EQ(register_layout::TextFromRegisters(full, 16), "ABCDEFGHIJKLMNOP");
}

}  // namespace
