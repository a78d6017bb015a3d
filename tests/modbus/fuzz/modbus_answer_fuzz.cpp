// Fuzz entry for the Modbus answer checks of both framings: any bytes against a request of
// function 4, 6 or 16. Input: a flags byte (bit 0 TCP, bits 1..2 the function), the count,
// start and transaction (2 bytes each, low byte first), the unit, then the answer.
#include <cstdlib>
#include <vector>

#include "modbus/modbus_frame.h"

namespace {

uint8_t Byte(const uint8_t*& data, size_t& size) {
    if (size == 0) {
        return 0;
    }
    --size;
    return *data++;
}

uint16_t Word(const uint8_t*& data, size_t& size) {
    const uint8_t low = Byte(data, size);
    return static_cast<uint16_t>(low | Byte(data, size) << 8);
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

constexpr uint8_t kFunctions[] = {modbus::kReadInputRegisters, modbus::kWriteSingleRegister,
                                  modbus::kWriteMultipleRegisters, 0x03};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t flags = Byte(data, size);
    const std::vector<uint8_t> values(2 * 125, 0x5A);
    modbus::Request request;
    request.function = kFunctions[(flags >> 1) & 3];
    request.count = Word(data, size);
    request.start = Word(data, size);
    request.transaction = Word(data, size);
    request.unit = Byte(data, size);
    request.data = values.data();
    const modbus::Framing& framing = flags & 1 ? modbus::TcpFraming() : modbus::RtuFraming();
    if (!modbus::CountWithinLimits(request)) {
        return 0;
    }
    std::vector<uint8_t> frame;
    const size_t expected = framing.build(request, frame);
    // The answer is copied so that a read past its end is one the sanitizers see.
    const std::vector<uint8_t> answer(data, data + size);
    const modbus::AnswerCheck check = framing.check(request, answer.data(), answer.size());
    if (check.status != ModbusStatus::Success) {
        return 0;
    }
    Check(expected != 0 && answer.size() == expected);
    if (request.function == modbus::kReadInputRegisters) {
        Check(check.dataOffset + 2 * size_t{request.count} <= answer.size());
    }
    // No shorter part of a good answer passes as a whole one.
    for (size_t length = 0; length < answer.size(); ++length) {
        Check(framing.check(request, answer.data(), length).status != ModbusStatus::Success);
    }
    return 0;
}
