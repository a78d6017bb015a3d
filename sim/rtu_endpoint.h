#pragma once

#include <chrono>
#include <string>

#include "sim/answer_pacing.h"
#include "sim/modbus_server.h"
#include "sim/server_loop.h"

namespace sim {

// How long a serial line must stay silent before unfinished input counts as garbage (and a
// frame of a function without a known length counts as complete).
inline constexpr std::chrono::milliseconds kDefaultQuietGap{20};

// Modbus RTU on a pseudo-terminal: clients open SlavePath() as their serial port.
class RtuEndpoint {
public:
    explicit RtuEndpoint(ModbusServer& server,
                         std::chrono::milliseconds quietGap = kDefaultQuietGap,
                         AnswerPacing pacing = {});
    ~RtuEndpoint();

    bool Start();
    void Stop();
    const std::string& SlavePath() const { return slavePath_; }
    const LinkTraffic& Traffic() const { return loop_.Traffic(); }

private:
    ServerLoop loop_;
    // Held open while serving: with no slave open at all the master reports a hang-up on
    // every poll and fails every read.
    UniqueFd slave_;
    std::string slavePath_;
};

}  // namespace sim
