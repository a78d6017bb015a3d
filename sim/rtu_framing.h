#pragma once

#include "sim/framing.h"

namespace sim {

// Modbus RTU on a serial line: a frame's length follows from its function code (function
// 16 from its byte count), a CRC closes it, and garbage is skipped byte by byte once the line
// goes quiet. A frame of unit 64 ("@") is told from a text line by its second byte: a text
// line has a letter there, a frame its function code.
class RtuFraming : public Framing {
public:
    Parsed Next(std::vector<uint8_t>& input, bool quiet) const override;
    std::vector<uint8_t> Wrap(uint16_t transaction, uint8_t unit,
                              std::span<const uint8_t> pdu) const override;
    size_t ChecksumLength() const override;
    bool EndsAtQuiet() const override { return true; }
};

}  // namespace sim
