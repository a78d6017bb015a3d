/*
 * Builds Modbus request frames and checks answers for RTU and TCP, with no state kept between
 * calls. Build, check and whole-length functions for each framing sit in a table that the master
 * picks once per request. Both builders put their envelope around the same function part from
 * PutFunction, and both checkers strip it and hand the fields to CheckFunctionFields. The request
 * passed to check must be the one that was built, because unit, function, start, count and
 * transaction are compared with it.
 */
#include "modbus/modbus_frame.h"

#include <cstring>

#include "modbus/crc16.h"

namespace modbus {
namespace {

constexpr size_t kRtuOverhead = 3;  // unit before, CRC after the function's bytes
constexpr size_t kTcpHeader = 7;    // transaction, protocol, length, unit
constexpr size_t kWriteAnswerPdu = 5;

// Modbus words go high byte first whatever the host's order: 0x1234 is appended as 0x12, 0x34.
void PutWord(std::vector<uint8_t>& frame, uint16_t word) {
    frame.push_back(static_cast<uint8_t>(word >> 8));
    frame.push_back(static_cast<uint8_t>(word & 0xFF));
}

uint16_t Word(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// The function code and its fields; returns the length of the expected answer's function
// part (function code included), 0 for an unknown function.
size_t PutFunction(const Request& request, std::vector<uint8_t>& frame) {
    switch (request.function) {
        case kReadInputRegisters:
            frame.push_back(request.function);
            PutWord(frame, request.start);
            PutWord(frame, request.count);
            // Function code, byte count, then two bytes per register: 10 registers give 22.
            return 2 + 2 * size_t{request.count};
        case kWriteSingleRegister: {
            uint16_t value = 0;
            // The value lies in native byte order and data is a plain byte pointer, so it is
            // copied out without an alignment demand; PutWord then sets the wire order.
            std::memcpy(&value, request.data, sizeof value);
            frame.push_back(request.function);
            PutWord(frame, request.start);
            PutWord(frame, value);
            return kWriteAnswerPdu;
        }
        case kWriteMultipleRegisters: {
            const size_t bytes = 2 * size_t{request.count};
            frame.push_back(request.function);
            PutWord(frame, request.start);
            PutWord(frame, request.count);
            // One byte holds this only because CountWithinLimits, which Transact asks first, caps
            // the count at 123, or 246 bytes.
            frame.push_back(static_cast<uint8_t>(bytes));
            frame.insert(frame.end(), request.data, request.data + bytes);
            return kWriteAnswerPdu;
        }
        default:
            return 0;
    }
}

// Must agree with what PutFunction returns, or a correct answer would fail the length check. An
// unknown function gets the write length here, so ask only for requests that were built.
size_t AnswerPduLength(const Request& request) {
    return request.function == kReadInputRegisters ? 2 + 2 * size_t{request.count}
                                                   : kWriteAnswerPdu;
}

// The fields of a normal answer, function code first; its length is already checked.
ModbusStatus CheckFunctionFields(const Request& request, const uint8_t* pdu) {
    if (request.function == kReadInputRegisters) {
        return pdu[1] == 2 * size_t{request.count} ? ModbusStatus::Success
                                                   : ModbusStatus::WrongCount;
    }
    if (Word(pdu + 1) != request.start) {
        return ModbusStatus::WrongStart;
    }
    // Function 6 echoes the value, which is not compared.
    if (request.function == kWriteMultipleRegisters && Word(pdu + 3) != request.count) {
        return ModbusStatus::WrongCount;
    }
    return ModbusStatus::Success;
}

// Exception codes outside 1..0x7F cannot be told from success or from our own codes; such
// an answer is as broken as one with a foreign function code.
ModbusStatus ExceptionStatus(uint8_t code) {
    return code >= 0x01 && code <= 0x7F ? static_cast<ModbusStatus>(code)
                                        : ModbusStatus::WrongFunction;
}

// The CRC travels low byte first.
bool CrcMatches(const uint8_t* frame, size_t length) {
    // Reads two bytes past length, so the caller must hold at least length + 2.
    const uint16_t crc = Crc16(frame, length);
    return frame[length] == (crc & 0xFF) && frame[length + 1] == (crc >> 8);
}

size_t BuildRtu(const Request& request, std::vector<uint8_t>& frame) {
    frame.clear();
    frame.push_back(request.unit);
    const size_t answerPdu = PutFunction(request, frame);
    // The unit byte is already in the frame, so it is cleared to leave nothing sendable.
    if (answerPdu == 0) {
        frame.clear();
        return 0;
    }
    const uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return kRtuOverhead + answerPdu;
}

AnswerCheck CheckRtu(const Request& request, const uint8_t* answer, size_t length) {
    // The shortest answer, an exception, has 5 bytes; this also covers every index read before the
    // exact length check.
    if (length <= 4) {
        return {ModbusStatus::TooShort};
    }
    if (answer[0] != request.unit) {
        return {ModbusStatus::WrongUnit};
    }
    if (answer[1] == request.function) {
        // Comes before the field and CRC checks because they read at fixed places. A partial
        // answer ends here too, and Transact keeps reading on this status: for 10 registers until
        // 3 + 22 = 25 bytes are in.
        if (length != kRtuOverhead + AnswerPduLength(request)) {
            return {ModbusStatus::WrongLength};
        }
        const ModbusStatus fields = CheckFunctionFields(request, answer + 1);
        if (fields != ModbusStatus::Success) {
            return {fields};
        }
        // Data starts at 3, after unit, function code and byte count.
        return CrcMatches(answer, length - 2) ? AnswerCheck{ModbusStatus::Success, 3}
                                              : AnswerCheck{ModbusStatus::WrongCrc};
    }
    if (answer[1] == (request.function | kExceptionFlag)) {
        return CrcMatches(answer, 3) ? AnswerCheck{ExceptionStatus(answer[2])}
                                     : AnswerCheck{ModbusStatus::WrongCrc};
    }
    return {ModbusStatus::WrongFunction};
}

constexpr size_t kRtuExceptionAnswer = 5;  // unit, function, code, CRC

size_t WholeRtu(const Request& request, const uint8_t* answer, size_t length) {
    // Without this an exception would be awaited at the full length of a normal answer. Until the
    // function byte is in, the normal length stands.
    if (length >= 2 && (answer[1] & kExceptionFlag) != 0) {
        return kRtuExceptionAnswer;
    }
    return kRtuOverhead + AnswerPduLength(request);
}

size_t BuildTcp(const Request& request, std::vector<uint8_t>& frame) {
    // Reserves the header, whose length is known only after the function part is written; the
    // protocol bytes 2 and 3 stay zero.
    frame.assign(kTcpHeader, 0);
    const size_t answerPdu = PutFunction(request, frame);
    if (answerPdu == 0) {
        frame.clear();
        return 0;
    }
    // A read request has a 5-byte function part, so the frame is 12 bytes and this gives 12 - 7 +
    // 1 = 6.
    const size_t following = frame.size() - kTcpHeader + 1;  // unit and function part
    frame[0] = static_cast<uint8_t>(request.transaction >> 8);
    frame[1] = static_cast<uint8_t>(request.transaction & 0xFF);
    frame[4] = static_cast<uint8_t>(following >> 8);
    frame[5] = static_cast<uint8_t>(following & 0xFF);
    frame[6] = request.unit;
    return kTcpHeader + answerPdu;
}

AnswerCheck CheckTcp(const Request& request, const uint8_t* answer, size_t length) {
    if (length <= 8) {
        return {ModbusStatus::TooShort};
    }
    // Checked before all other fields, so that a late answer to an earlier request is reported as
    // such and fast pacing can set it aside rather than end the attempt.
    if (Word(answer) != request.transaction) {
        return {ModbusStatus::WrongTransaction};
    }
    if (Word(answer + 2) != 0) {
        return {ModbusStatus::WrongProtocol};
    }
    if (answer[6] != request.unit) {
        return {ModbusStatus::WrongUnit};
    }
    const size_t following = Word(answer + 4);
    const uint8_t* pdu = answer + kTcpHeader;
    if (pdu[0] == request.function) {
        const size_t answerPdu = AnswerPduLength(request);
        // The bytes received and the header's own length must both fit the request: two registers
        // need 13 bytes and a length field of 7.
        if (length != kTcpHeader + answerPdu || following != answerPdu + 1) {
            return {ModbusStatus::WrongLength};
        }
        const ModbusStatus fields = CheckFunctionFields(request, pdu);
        return {fields, fields == ModbusStatus::Success ? kTcpHeader + 2 : 0};
    }
    if (pdu[0] == (request.function | kExceptionFlag)) {
        // Unit, function code and exception code make 3.
        return following == 3 ? AnswerCheck{ExceptionStatus(pdu[1])}
                              : AnswerCheck{ModbusStatus::WrongLength};
    }
    return {ModbusStatus::WrongFunction};
}

// The length field counts the unit and the function part after the first six bytes.
constexpr size_t kTcpBeforeFollowing = 6;

size_t WholeTcp(const Request& /*request*/, const uint8_t* answer, size_t length) {
    if (length < kTcpBeforeFollowing) {
        return kTcpHeader;
    }
    // Taken from the header, not the request, so it also measures a stale answer of another size
    // that must be cut off the front.
    return kTcpBeforeFollowing + Word(answer + 4);
}

constexpr Framing kRtu{BuildRtu, CheckRtu, WholeRtu};
constexpr Framing kTcp{BuildTcp, CheckTcp, WholeTcp};

}  // namespace

const Framing& RtuFraming() {
    return kRtu;
}
const Framing& TcpFraming() {
    return kTcp;
}

bool CountWithinLimits(const Request& request) {
    switch (request.function) {
        case kReadInputRegisters:
            return request.count >= 1 && request.count <= kMaxReadCount;
        case kWriteMultipleRegisters:
            return request.count >= 1 && request.count <= kMaxWriteCount;
        // A single write carries no count, and an unknown function is left for build to refuse by
        // returning 0.
        default:
            return true;
    }
}

}  // namespace modbus
