#pragma once

#include <cstdint>

#include "sim/answer_pacing.h"
#include "sim/modbus_server.h"
#include "sim/server_loop.h"

namespace sim {

// Modbus TCP on a loopback port, any number of clients at once.
class TcpEndpoint {
public:
    // port 0 picks a free port; Port() tells which.
    // pacing: a processing delay before each answer (a TCP link has no line rate).
    TcpEndpoint(ModbusServer& server, uint16_t port, AnswerPacing pacing = {});

    bool Start();
    void Stop() { loop_.Stop(); }
    uint16_t Port() const { return boundPort_; }
    const LinkTraffic& Traffic() const { return loop_.Traffic(); }

private:
    UniqueFd Listen();

    const uint16_t port_;
    uint16_t boundPort_ = 0;
    ServerLoop loop_;
};

}  // namespace sim
