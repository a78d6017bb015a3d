#include "sim/rtu_endpoint.h"

#include <pty.h>
#include <termios.h>

#include <climits>
#include <memory>

#include "sim/rtu_framing.h"

namespace sim {

RtuEndpoint::RtuEndpoint(ModbusServer& server, std::chrono::milliseconds quietGap,
                         AnswerPacing pacing)
    : loop_(server, std::make_unique<RtuFraming>(), quietGap, pacing) {}

RtuEndpoint::~RtuEndpoint() {
    Stop();
}

bool RtuEndpoint::Start() {
    if (loop_.Running()) {
        return false;
    }
    int master = -1;
    int slave = -1;
    char name[PATH_MAX] = {};
    // Raw from the start, so that no byte is echoed or translated before a client sets the
    // line up.
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
        return false;
    }
    UniqueFd masterFd(master);
    slave_.Reset(slave);
    if (!MakeNonBlocking(master) || !MakeNonBlocking(slave)) {
        slave_.Reset();
        return false;
    }
    slavePath_ = name;
    return loop_.Start(UniqueFd{}, std::move(masterFd));
}

void RtuEndpoint::Stop() {
    loop_.Stop();
    slave_.Reset();
}

}  // namespace sim
