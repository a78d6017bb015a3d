/*
 * Decodes a request PDU, applies it to the register space and builds the answer PDU.
 * ExecuteRequest picks the handler by function code; each handler checks the PDU's size before
 * reading its fields, then the counts, then the address range, and touches the space last. A
 * failure at any step becomes an exception PDU that carries the request's function code.
 */
#include "sim/request_executor.h"

#include "sim/byte_order.h"
#include "sim/modbus_codes.h"

namespace sim {

namespace {

// Request PDU sizes: function, start and count (or value); function 16 adds the byte count.
constexpr size_t kFixedRequestSize = 5;
constexpr size_t kWriteMultipleHeader = 6;

// The end is exclusive: start 0xFFFF with count 1 reaches exactly 0x10000 and fits, with count 2
// it does not.
bool FitsAddressSpace(uint16_t start, size_t count) {
    return size_t{start} + count <= 0x10000;
}

std::vector<uint8_t> ReadInputRegisters(RegisterSpace& space, std::span<const uint8_t> pdu) {
    const uint8_t function = pdu[0];
    if (pdu.size() != kFixedRequestSize) {
        return ExceptionPdu(function, kIllegalDataValue);
    }
    const uint16_t start = WordAt(pdu, 1);
    const uint16_t count = WordAt(pdu, 3);
    // The count is checked before the address, so a request wrong in both is answered with
    // "illegal data value".
    if (count < 1 || count > kMaxReadCount) {
        return ExceptionPdu(function, kIllegalDataValue);
    }
    if (!FitsAddressSpace(start, count)) {
        return ExceptionPdu(function, kIllegalDataAddress);
    }
    std::vector<uint16_t> values(count);
    if (const uint8_t code = space.Read(start, values); code != 0) {
        return ExceptionPdu(function, code);
    }
    // With at most 125 registers the byte count is at most 250, so the cast to one byte loses
    // nothing.
    std::vector<uint8_t> answer{function, static_cast<uint8_t>(2 * count)};
    for (const uint16_t v : values) {
        PutWord(answer, v);
    }
    return answer;
}

std::vector<uint8_t> WriteSingleRegister(RegisterSpace& space, std::span<const uint8_t> pdu) {
    const uint8_t function = pdu[0];
    if (pdu.size() != kFixedRequestSize) {
        return ExceptionPdu(function, kIllegalDataValue);
    }
    const uint16_t value = WordAt(pdu, 3);
    // One register fits at any 16-bit start, so no range check is needed here.
    if (const uint8_t code = space.Write(WordAt(pdu, 1), std::span(&value, 1)); code != 0) {
        return ExceptionPdu(function, code);
    }
    return {pdu.begin(), pdu.end()};
}

std::vector<uint8_t> WriteMultipleRegisters(RegisterSpace& space, std::span<const uint8_t> pdu) {
    const uint8_t function = pdu[0];
    // The byte count sits at index 5, so the header must be complete before it is read.
    if (pdu.size() < kWriteMultipleHeader) {
        return ExceptionPdu(function, kIllegalDataValue);
    }
    const uint16_t start = WordAt(pdu, 1);
    const uint16_t count = WordAt(pdu, 3);
    const size_t byteCount = pdu[5];
    // Both lengths must agree with the register count: 2 registers need a byte count of 4 and a
    // PDU of 10 bytes.
    if (count < 1 || count > kMaxWriteCount || byteCount != 2U * count ||
        pdu.size() != kWriteMultipleHeader + byteCount) {
        return ExceptionPdu(function, kIllegalDataValue);
    }
    if (!FitsAddressSpace(start, count)) {
        return ExceptionPdu(function, kIllegalDataAddress);
    }
    std::vector<uint16_t> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = WordAt(pdu, kWriteMultipleHeader + 2 * i);
    }
    if (const uint8_t code = space.Write(start, values); code != 0) {
        return ExceptionPdu(function, code);
    }
    std::vector<uint8_t> answer{function};
    PutWord(answer, start);
    PutWord(answer, count);
    return answer;
}

}  // namespace

std::vector<uint8_t> ExceptionPdu(uint8_t function, uint8_t code) {
    // A refused function 0x04 comes back as 0x84, followed by the code.
    return {static_cast<uint8_t>(function | kExceptionFlag), code};
}

std::vector<uint8_t> ExecuteRequest(RegisterSpace& space, std::span<const uint8_t> pdu) {
    if (pdu.empty()) {
        return {};
    }
    switch (pdu[0]) {
        case kReadInputRegisters:
            return ReadInputRegisters(space, pdu);
        case kWriteSingleRegister:
            return WriteSingleRegister(space, pdu);
        case kWriteMultipleRegisters:
            return WriteMultipleRegisters(space, pdu);
        default:
            return ExceptionPdu(pdu[0], kIllegalFunction);
    }
}

}  // namespace sim
