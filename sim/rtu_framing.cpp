#include "sim/rtu_framing.h"

#include "modbus/crc16.h"
#include "sim/modbus_codes.h"

namespace sim {

namespace {

// Request frames of the public function codes 1 to 6 hold unit, function, two words, CRC.
constexpr size_t kFixedFrameLength = 8;
constexpr uint8_t kLastFixedFunction = 6;
constexpr uint8_t kWriteMultipleCoils = 0x0F;
constexpr size_t kByteCountIndex = 6;  // function 15 and 16: unit, function, start, count

// Bytes a frame beginning like input needs: known once the function code (and for functions
// 15 and 16 the byte count) has arrived; 0 when the function gives no length, so that only
// a quiet line ends the frame.
size_t FrameLength(const std::vector<uint8_t>& input) {
    const uint8_t function = input[1];
    if (function >= 1 && function <= kLastFixedFunction) {
        return kFixedFrameLength;
    }
    if (function == kWriteMultipleCoils || function == kWriteMultipleRegisters) {
        return input.size() <= kByteCountIndex
                   ? kByteCountIndex + 1
                   : kByteCountIndex + 1 + input[kByteCountIndex] + kRtuChecksumLength;
    }
    return 0;
}

bool CrcMatches(const std::vector<uint8_t>& input, size_t length) {
    const uint16_t crc = Crc16(input.data(), length - kRtuChecksumLength);
    return input[length - 2] == (crc & 0xFF) && input[length - 1] == crc >> 8;
}

Parsed DropOne(std::vector<uint8_t>& input) {
    Consume(input, 1);
    return Parsed::Of(Parsed::Kind::Dropped);
}

Parsed TakeFrame(std::vector<uint8_t>& input, size_t length) {
    if (length < 2 + kRtuChecksumLength || !CrcMatches(input, length)) {
        return DropOne(input);
    }
    Request request;
    request.unit = input[0];
    request.pdu.assign(input.begin() + 1,
                       input.begin() + static_cast<std::ptrdiff_t>(length - kRtuChecksumLength));
    Consume(input, length);
    return Parsed::OfFrame(std::move(request));
}

bool StartsTextLine(const std::vector<uint8_t>& input) {
    const uint8_t second = input[1];
    const bool letter = (second >= 'A' && second <= 'Z') || (second >= 'a' && second <= 'z');
    return input[0] == kLineStart && letter;
}

}  // namespace

Parsed RtuFraming::Next(std::vector<uint8_t>& input, bool quiet) const {
    if (input.empty()) {
        return {};
    }
    if (input.size() < 2) {
        return quiet ? DropOne(input) : Parsed{};
    }
    if (StartsTextLine(input)) {
        Parsed line = TakeTextLine(input);
        const bool unfinished = line.kind == Parsed::Kind::NeedMore && quiet;
        return line.kind == Parsed::Kind::Broken || unfinished ? DropOne(input) : line;
    }
    const size_t length = FrameLength(input);
    if (length == 0) {
        // Only silence ends a frame of an unknown function; more than a frame's worth of
        // bytes before that cannot be one.
        if (input.size() > kMaxRtuFrame) {
            return DropOne(input);
        }
        return quiet ? TakeFrame(input, input.size()) : Parsed{};
    }
    if (input.size() < length) {
        return quiet ? DropOne(input) : Parsed{};
    }
    return TakeFrame(input, length);
}

std::vector<uint8_t> RtuFraming::Wrap(uint16_t /*transaction*/, uint8_t unit,
                                      std::span<const uint8_t> pdu) const {
    std::vector<uint8_t> frame;
    frame.reserve(1 + pdu.size() + kRtuChecksumLength);
    frame.push_back(unit);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    const uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));  // the CRC travels low byte first
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

size_t RtuFraming::ChecksumLength() const {
    return kRtuChecksumLength;
}

}  // namespace sim
