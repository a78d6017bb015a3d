#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "sim/answer_pacing.h"
#include "sim/fault_plan.h"
#include "sim/framing.h"
#include "sim/modbus_server.h"
#include "sim/unique_fd.h"

namespace sim {

// One open link (a TCP connection or the pty master): collects its input, serves each
// complete request and text line, and sends the answers when they fall due.
class LinkSession {
public:
    using Clock = std::chrono::steady_clock;

    // socket: written with send() so that a vanished peer does not raise SIGPIPE.
    LinkSession(UniqueFd fd, bool socket, const Framing& framing, ModbusServer& server,
                std::chrono::milliseconds quietGap, AnswerPacing pacing, LinkTraffic& traffic);

    int Fd() const { return fd_.Get(); }
    // POLLIN, plus POLLOUT while due output waits for room.
    short Events() const;
    // The next moment Advance has work to do, if any.
    std::optional<Clock::time_point> Deadline() const;

    // Reads what has arrived and serves every complete item. False once the link is gone.
    bool Receive(Clock::time_point now);
    // Serves what a quiet line has ended and writes what is due. False once the link is gone
    // or is to be closed.
    bool Advance(Clock::time_point now);

private:
    struct Scheduled {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
        bool closeLink = false;
    };

    void ServeInput(bool quiet, Clock::time_point now);
    // At a line rate: whether a request beginning at now breaks the frame gap.
    bool BreaksGap(Clock::time_point now) const;
    // When a request of size bytes that began to arrive at now has been heard whole.
    Clock::time_point HeardAt(size_t size, Clock::time_point now);
    void Schedule(Delivery delivery, Clock::time_point now);
    // When the line is free again after what is scheduled.
    Clock::time_point OutputEnd() const;
    bool WriteDue(Clock::time_point now);
    size_t DueBytes(const Scheduled& entry, Clock::time_point now) const;
    ssize_t WriteSome(const std::vector<uint8_t>& bytes, size_t count);

    UniqueFd fd_;
    const bool socket_;
    const Framing& framing_;
    ModbusServer& server_;
    const std::chrono::milliseconds quietGap_;
    const AnswerPacing pacing_;
    LinkTraffic& traffic_;
    std::vector<uint8_t> input_;
    Clock::time_point lastInput_{};
    Clock::time_point heardUntil_{};  // line rate: the moment the input heard so far ended
    Clock::time_point lastOutput_{};  // when the last answer byte went out
    bool refusing_ = false;           // the item at the front of the input broke the gap
    std::deque<Scheduled> output_;
    bool blocked_ = false;  // the link had no room for due output
    bool broken_ = false;   // the input cannot be followed any more
};

}  // namespace sim
