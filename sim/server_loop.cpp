/*
 * Serves Modbus sessions from one thread. Start stores the descriptors and launches Run, which
 * waits on the wake pipe, the listener and the sessions together, passes input and elapsed time to
 * the sessions and drops those that report their end. Stop wakes that thread through the pipe and
 * joins it. The session list needs no lock: Start fills it before the thread exists and Stop
 * clears it after the join.
 */
#include "sim/server_loop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace sim {

ServerLoop::ServerLoop(ModbusServer& server, std::unique_ptr<Framing> framing,
                       std::chrono::milliseconds quietGap, AnswerPacing pacing)
    : server_(server), framing_(std::move(framing)), quietGap_(quietGap), pacing_(pacing) {}

ServerLoop::~ServerLoop() {
    Stop();
}

bool ServerLoop::Start(UniqueFd listener, UniqueFd link) {
    // Running() stays true after Run has returned by itself on a poll error, so Stop must come
    // before another Start.
    if (Running()) {
        return false;
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return false;
    }
    wakeRead_.Reset(pipeFds[0]);
    wakeWrite_.Reset(pipeFds[1]);
    if (!MakeNonBlocking(pipeFds[0]) || !MakeNonBlocking(pipeFds[1])) {
        return false;
    }
    listener_ = std::move(listener);
    if (link.Valid()) {
        AddSession(std::move(link), false);
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void ServerLoop::Stop() {
    if (!Running()) {
        return;
    }
    const char wake = 1;
    while (::write(wakeWrite_.Get(), &wake, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    // Run uses the sessions and descriptors until it returns, so they go only after the join.
    sessions_.clear();
    listener_.Reset();
    wakeRead_.Reset();
    wakeWrite_.Reset();
}

void ServerLoop::Run() {
    std::vector<pollfd> fds;
    for (;;) {
        // Slots 0 and 1 are fixed, which puts session i at fds[i + 2].
        fds.assign({{wakeRead_.Get(), POLLIN, 0}, {listener_.Get(), POLLIN, 0}});
        for (const auto& session : sessions_) {
            fds.push_back({session->Fd(), session->Events(), 0});
        }
        // Below a millisecond: at 115 200 bit/s a byte takes 87 microseconds.
        const std::optional<timespec> timeout = PollTimeout();
        if (::ppoll(fds.data(), fds.size(), timeout ? &*timeout : nullptr, nullptr) < 0 &&
            errno != EINTR) {
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        const auto now = LinkSession::Clock::now();
        // Sessions and their poll entries stay in step: new ones join at the end.
        std::vector<bool> alive(sessions_.size(), true);
        for (size_t i = 0; i < sessions_.size(); ++i) {
            if ((fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                alive[i] = sessions_[i]->Receive(now);
            }
            // Advance runs without new input too, since a deadline may be what ended the wait; a
            // session that Receive gave up is not advanced.
            alive[i] = alive[i] && sessions_[i]->Advance(now);
        }
        // Going backwards keeps the indexes still to be checked valid after an erase.
        for (size_t i = sessions_.size(); i-- > 0;) {
            if (!alive[i]) {
                sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            Accept();
        }
    }
}

std::optional<timespec> ServerLoop::PollTimeout() const {
    std::optional<LinkSession::Clock::time_point> next;
    for (const auto& session : sessions_) {
        if (const auto deadline = session->Deadline()) {
            next = next ? std::min(*next, *deadline) : *deadline;
        }
    }
    if (!next) {
        return std::nullopt;
    }
    // A deadline already past becomes a zero wait; ppoll refuses a negative time, and that error
    // would end Run.
    const auto wait = std::max<std::chrono::nanoseconds>(
        std::chrono::nanoseconds{0},
        std::chrono::duration_cast<std::chrono::nanoseconds>(*next - LinkSession::Clock::now()));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>((wait - seconds).count())};
}

void ServerLoop::Accept() {
    // Takes connections until accept has none left, so the listener must be non-blocking or the
    // whole loop would stall here.
    for (;;) {
        UniqueFd fd(::accept(listener_.Get(), nullptr, nullptr));
        if (!fd.Valid()) {
            return;
        }
        // Answers, and the pieces of a split answer, go out at once, not coalesced.
        const int on = 1;
        ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (MakeNonBlocking(fd.Get())) {
            AddSession(std::move(fd), true);
        }
    }
}

void ServerLoop::AddSession(UniqueFd fd, bool socket) {
    sessions_.push_back(std::make_unique<LinkSession>(std::move(fd), socket, *framing_, server_,
                                                      quietGap_, pacing_, traffic_));
}

}  // namespace sim
