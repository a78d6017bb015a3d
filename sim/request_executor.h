#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/register_space.h"

namespace sim {

// Serves one request PDU (function code first, no unit, no checksum) from the register
// space and returns the answer PDU, or an exception PDU when the request cannot be served.
// Every count and length of the request is bounded before it is used.
std::vector<uint8_t> ExecuteRequest(RegisterSpace& space, std::span<const uint8_t> pdu);

std::vector<uint8_t> ExceptionPdu(uint8_t function, uint8_t code);

}  // namespace sim
