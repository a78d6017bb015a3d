/*
 * Cuts Modbus TCP frames and text lines out of a growing byte buffer, and wraps answers in the
 * same header. Next returns an empty result and leaves the input untouched until a whole frame is
 * there, so it can be called again as bytes arrive.
 */
#include "sim/tcp_framing.h"

#include "sim/byte_order.h"
#include "sim/modbus_codes.h"

namespace sim {

namespace {

constexpr size_t kProtocolHigh = 2;
constexpr size_t kLengthHigh = 4;
constexpr size_t kUnitIndex = 6;
constexpr size_t kMinLengthField = 2;  // unit and function code

}  // namespace

Parsed TcpFraming::Next(std::vector<uint8_t>& input, bool /*quiet*/) const {
    if (input.empty()) {
        return {};
    }
    if (input[0] == kLineStart) {
        // The first byte may also be the high byte of a transaction id, so the third byte is
        // awaited before choosing.
        if (input.size() <= kProtocolHigh) {
            return {};
        }
        if (input[kProtocolHigh] != 0) {
            return TakeTextLine(input);
        }
    }
    if (input.size() < kMbapLength) {
        return {};
    }
    // The length field counts the unit and the PDU; it is bounded before anything is
    // sized by it.
    const size_t length = WordAt(input, kLengthHigh);
    // A bad length leaves no way to find the next frame's start, so the stream is reported as
    // broken.
    if (length < kMinLengthField || length > 1 + kMaxPdu) {
        return Parsed::Of(Parsed::Kind::Broken);
    }
    // The unit byte is counted in both the header and the length, hence the minus one: a 5-byte
    // PDU has length 6 and 7 - 1 + 6 = 12 bytes in total.
    const size_t total = kMbapLength - 1 + length;
    if (input.size() < total) {
        return {};
    }
    if (WordAt(input, kProtocolHigh) != 0) {
        // The foreign frame is removed whole, which keeps the next one aligned.
        Consume(input, total);
        return Parsed::Of(Parsed::Kind::Dropped);
    }
    Request request;
    request.transaction = WordAt(input, 0);
    request.unit = input[kUnitIndex];
    request.pdu.assign(input.begin() + kMbapLength,
                       input.begin() + static_cast<std::ptrdiff_t>(total));
    Consume(input, total);
    return Parsed::OfFrame(std::move(request));
}

std::vector<uint8_t> TcpFraming::Wrap(uint16_t transaction, uint8_t unit,
                                      std::span<const uint8_t> pdu) const {
    std::vector<uint8_t> frame;
    PutWord(frame, transaction);
    PutWord(frame, 0);
    // One more than the PDU, for the unit byte that follows.
    PutWord(frame, static_cast<uint16_t>(pdu.size() + 1));
    frame.push_back(unit);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

}  // namespace sim
