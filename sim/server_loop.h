#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "sim/answer_pacing.h"
#include "sim/framing.h"
#include "sim/link_session.h"
#include "sim/modbus_server.h"
#include "sim/unique_fd.h"

namespace sim {

// The thread that serves one kind of link: a fixed link (the pty master) and/or the
// connections accepted on a listening socket, all waited on with one poll(). Stop wakes it
// through a pipe and joins it.
class ServerLoop {
public:
    ServerLoop(ModbusServer& server, std::unique_ptr<Framing> framing,
               std::chrono::milliseconds quietGap, AnswerPacing pacing = {});
    ~ServerLoop();
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    // Takes both descriptors (either may be invalid) and starts the thread.
    bool Start(UniqueFd listener, UniqueFd link);
    void Stop();
    bool Running() const { return thread_.joinable(); }
    const LinkTraffic& Traffic() const { return traffic_; }

private:
    void Run();
    // How long poll may wait: null for as long as it takes.
    std::optional<timespec> PollTimeout() const;
    void Accept();
    void AddSession(UniqueFd fd, bool socket);

    ModbusServer& server_;
    const std::unique_ptr<Framing> framing_;
    const std::chrono::milliseconds quietGap_;
    const AnswerPacing pacing_;
    LinkTraffic traffic_;
    UniqueFd listener_;
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    std::vector<std::unique_ptr<LinkSession>> sessions_;
    std::thread thread_;
};

}  // namespace sim
