#pragma once

#include "sim/framing.h"

namespace sim {

// Modbus TCP: an MBAP header (transaction, protocol 0, length, unit) before each PDU. A text
// line is told from a header by bytes 3 and 4: the protocol id is 0 there, a line has letters,
// so a transaction id whose high byte is "@" stays a frame.
class TcpFraming : public Framing {
public:
    Parsed Next(std::vector<uint8_t>& input, bool quiet) const override;
    std::vector<uint8_t> Wrap(uint16_t transaction, uint8_t unit,
                              std::span<const uint8_t> pdu) const override;
    size_t ChecksumLength() const override { return 0; }
    bool EndsAtQuiet() const override { return false; }
};

}  // namespace sim
